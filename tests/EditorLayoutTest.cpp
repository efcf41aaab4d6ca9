// Checks where the window puts its 30 controls and its ten caption strips: every rectangle at the
// opening size, the minimum and the maximum against the layout table, and a sweep over sizes inside
// the limits that finds every control inside the window with no negative size; the window's size
// limits; and that the longest value texts still fit their labels at the smallest window. A control
// out of place is one a user cannot find or reach; a cut-off value is one they cannot read.
#include "EditorTestFixture.h"

#include <functional>

using movanta::test::OpenEditor;
using Rect = juce::Rectangle<int>;

namespace
{
using Editor = MovantaAudioProcessorEditor;

// Compares every control and caption strip of the window against a table of expected rectangles,
// one row each, holding one rectangle for each of the three sizes the tests set: 815 x 570, 760 x
// 530 and 1220 x 875. `boundsOf` turns a row into the rectangle the window holds now, either
// through the row's accessor for a control or by indexing the window's two caption arrays. Each
// test resizes the window first and reads the rectangles after, so the layout must be redone by
// the resize itself. The last test drives parameters and units to their longest texts and checks
// each value label's squeezed width.
struct LayoutRow
{
    // Only printed in failure messages, to tell which row broke.
    const char* name;
    // Filled by CONTROL with a captureless lambda, which converts to this plain function pointer.
    juce::Component* (*component) (Editor&); // null for the caption strips
    // Controls carry -1 here; captions use 0..3 or 10..15, and the gap between them is what
    // `boundsOf` splits on.
    int captionIndex;                        // index into knobTitleAreas (0..3) or captionAreas (10..15)
    Rect atDefault, atMinimum, atMaximum;
};

// Expands to three initialisers at once, the member's name as a string, its accessor and -1, so a
// row cannot name one member and reach another.
#define CONTROL(member) #member, [](Editor & e) -> juce::Component* { return &e.member; }, -1

// Thirty control rows then ten caption rows; the control count must match the child count checked
// in EveryRectangleAtTheThreeTableSizes.
const LayoutRow layoutTable[] = {
    { CONTROL (sourceSpeedSlider), { 75, 248, 112, 112 }, { 78, 248, 93, 93 }, { 107, 248, 150, 150 } },
    { CONTROL (sourceSpeedValue), { 79, 364, 104, 22 }, { 82, 345, 85, 22 }, { 111, 402, 142, 22 } },
    { CONTROL (accelerationSlider), { 70, 397, 58, 58 }, { 70, 376, 52, 52 }, { 70, 569, 76, 76 } },
    { CONTROL (accelerationValue), { 138, 423, 56, 22 }, { 132, 399, 49, 22 }, { 156, 604, 140, 22 } },
    { CONTROL (unitsBox), { 64, 479, 134, 25 }, { 64, 444, 121, 25 }, { 87, 743, 190, 25 } },
    { CONTROL (directionBox), { 64, 510, 134, 25 }, { 64, 475, 121, 25 }, { 87, 774, 190, 25 } },
    { CONTROL (distanceAttSlider), { 271, 248, 112, 112 }, { 261, 248, 93, 93 }, { 405, 248, 150, 150 } },
    { CONTROL (distanceAttValue), { 275, 364, 104, 22 }, { 265, 345, 85, 22 }, { 409, 402, 142, 22 } },
    { CONTROL (airEqSlider), { 266, 397, 58, 58 }, { 253, 376, 52, 52 }, { 368, 569, 76, 76 } },
    { CONTROL (airEqValue), { 334, 423, 56, 22 }, { 315, 399, 49, 22 }, { 454, 604, 140, 22 } },
    { CONTROL (temperatureSlider), { 270, 483, 44, 44 }, { 259, 453, 34, 34 }, { 389, 737, 62, 62 } },
    { CONTROL (temperatureValue), { 261, 528, 63, 20 }, { 248, 488, 56, 20 }, { 378, 833, 84, 20 } },
    { CONTROL (humiditySlider), { 339, 483, 44, 44 }, { 321, 453, 34, 34 }, { 509, 737, 62, 62 } },
    { CONTROL (humidityValue), { 330, 528, 63, 20 }, { 310, 488, 57, 20 }, { 498, 833, 84, 20 } },
    { CONTROL (micDistanceSlider), { 467, 248, 112, 112 }, { 444, 248, 93, 93 }, { 703, 248, 150, 150 } },
    { CONTROL (micDistanceValue), { 471, 364, 104, 22 }, { 448, 345, 85, 22 }, { 707, 402, 142, 22 } },
    { CONTROL (micRotationSlider), { 462, 397, 58, 58 }, { 436, 376, 52, 52 }, { 666, 569, 76, 76 } },
    { CONTROL (micRotationValue), { 530, 423, 56, 22 }, { 498, 399, 49, 22 }, { 752, 604, 140, 22 } },
    { CONTROL (micTypeBox), { 456, 494, 134, 26 }, { 430, 459, 121, 26 }, { 683, 758, 190, 26 } },
    { CONTROL (groundButton), { 475, 523, 96, 22 }, { 442, 487, 96, 19 }, { 730, 807, 96, 22 } },
    { CONTROL (timeToPeakSlider), { 664, 248, 112, 112 }, { 627, 248, 93, 93 }, { 1001, 248, 150, 150 } },
    { CONTROL (timeToPeakValue), { 668, 364, 82, 22 }, { 631, 345, 63, 22 }, { 1005, 402, 120, 22 } },
    { CONTROL (ttpUnitButton), { 752, 365, 18, 20 }, { 696, 346, 18, 20 }, { 1127, 403, 18, 20 } },
    { CONTROL (signalButton), { 655, 389, 69, 23 }, { 616, 370, 53, 20 }, { 961, 529, 168, 51 } },
    { CONTROL (loopButton), { 655, 414, 69, 23 }, { 616, 392, 53, 20 }, { 961, 582, 168, 51 } },
    { CONTROL (timecodeButton), { 655, 439, 69, 23 }, { 616, 414, 53, 20 }, { 961, 635, 168, 51 } },
    { CONTROL (resetButton), { 730, 388, 56, 25 }, { 675, 369, 56, 25 }, { 1135, 528, 56, 25 } },
    { CONTROL (nowButton), { 730, 417, 56, 25 }, { 675, 398, 56, 25 }, { 1135, 557, 56, 25 } },
    { CONTROL (gainSlider), { 658, 478, 59, 59 }, { 619, 446, 52, 52 }, { 964, 733, 76, 76 } },
    { CONTROL (gainValue), { 727, 504, 58, 22 }, { 681, 469, 49, 22 }, { 1050, 768, 140, 22 } },
    { "knobTitleAreas[0]", nullptr, 0, { 62, 214, 138, 34 }, { 62, 214, 125, 34 }, { 62, 214, 240, 34 } },
    { "knobTitleAreas[1]", nullptr, 1, { 258, 214, 138, 34 }, { 245, 214, 125, 34 }, { 360, 214, 240, 34 } },
    { "knobTitleAreas[2]", nullptr, 2, { 454, 214, 138, 34 }, { 428, 214, 125, 34 }, { 658, 214, 240, 34 } },
    { "knobTitleAreas[3]", nullptr, 3, { 650, 214, 141, 34 }, { 611, 214, 125, 34 }, { 956, 214, 240, 34 } },
    { "captionAreas[0]", nullptr, 10, { 136, 405, 60, 18 }, { 130, 381, 53, 18 }, { 154, 586, 144, 18 } },
    { "captionAreas[1]", nullptr, 11, { 332, 405, 60, 18 }, { 313, 381, 53, 18 }, { 452, 586, 144, 18 } },
    { "captionAreas[2]", nullptr, 12, { 260, 467, 65, 15 }, { 247, 437, 58, 15 }, { 362, 689, 116, 15 } },
    { "captionAreas[3]", nullptr, 13, { 329, 467, 65, 15 }, { 309, 437, 59, 15 }, { 482, 689, 116, 15 } },
    { "captionAreas[4]", nullptr, 14, { 528, 405, 60, 18 }, { 496, 381, 53, 18 }, { 750, 586, 144, 18 } },
    { "captionAreas[5]", nullptr, 15, { 725, 486, 62, 18 }, { 679, 451, 53, 18 }, { 1048, 750, 144, 18 } },
};

#undef CONTROL

// Reads the live rectangle, so the caller must have set the size it compares against.
Rect boundsOf (Editor& editor, const LayoutRow& row)
{
    if (row.component != nullptr)
        return row.component (editor)->getBounds();
    // Any caption index below 10 is a knob title; for example 2 gives knobTitleAreas[2].
    if (row.captionIndex < 10)
        return editor.knobTitleAreas[static_cast<size_t> (row.captionIndex)];
    // Caption rows count from 10, so 12 gives captionAreas[2].
    return editor.captionAreas[static_cast<size_t> (row.captionIndex - 10)];
}
} // namespace

TEST (EditorLayout, OpensAtItsDefaultSizeWithinItsLimits)
{
    OpenEditor editor;
    EXPECT_EQ (editor->getWidth(), 815);
    EXPECT_EQ (editor->getHeight(), 570);
    EXPECT_TRUE (editor->isResizable());

    // The constrainer holds the limits a host's resize is clamped to.
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 760);
    EXPECT_EQ (constrainer->getMinimumHeight(), 530);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1220);
    EXPECT_EQ (constrainer->getMaximumHeight(), 875);

    // A host asking for more or less than the limits gets the nearest allowed size.
    editor->setBoundsConstrained ({ 0, 0, 2000, 300 });
    // The 2000 x 300 request clamps each side on its own: the width drops to the 1220 maximum and
    // the height rises to the 530 minimum.
    EXPECT_EQ (editor->getWidth(), 1220);
    EXPECT_EQ (editor->getHeight(), 530);
}

TEST (EditorLayout, EveryRectangleAtTheThreeTableSizes)
{
    OpenEditor editor;
    // One child per control row plus the resizer; a control added without a table row changes this
    // count.
    EXPECT_EQ (editor->getNumChildComponents(), 30 + 1); // the controls and the corner resizer

    const struct
    {
        int width, height;
        // Pointer to member picking which of a row's three rectangles this size is checked
        // against.
        Rect LayoutRow::*expected;
    } sizes[] = {
        { 815, 570, &LayoutRow::atDefault },
        { 760, 530, &LayoutRow::atMinimum },
        { 1220, 875, &LayoutRow::atMaximum },
    };
    for (const auto& size : sizes)
    {
        // Each size is applied in turn to the same window, so this also checks that shrinking back
        // after growing lands on the same rectangles.
        editor->setSize (size.width, size.height);
        for (const auto& row : layoutTable)
            EXPECT_EQ (boundsOf (*editor, row), row.*size.expected)
                << row.name << " at " << size.width << " x " << size.height;
    }
}

TEST (EditorLayout, EveryControlInsideTheWindowAtAnyAllowedSize)
{
    OpenEditor editor;
    // Widths 760 to 1220 in steps of 10 give 47 widths, and heights 530 to 875 in steps of 15 give
    // 24 heights; both ends are hit exactly, so 1128 sizes in all.
    for (int width = 760; width <= 1220; width += 10)
    {
        for (int height = 530; height <= 875; height += 15)
        {
            editor->setSize (width, height);
            const auto window = editor->getLocalBounds();
            for (const auto& row : layoutTable)
            {
                const auto bounds = boundsOf (*editor, row);
                // A layout computed from a squeezed space can go negative before it leaves the
                // window, so the size is checked separately from containment.
                EXPECT_GE (bounds.getWidth(), 0) << row.name << " at " << width << " x " << height;
                EXPECT_GE (bounds.getHeight(), 0) << row.name << " at " << width << " x " << height;
                // `contains` needs the whole rectangle inside the window's local bounds, not just
                // its corner.
                EXPECT_TRUE (window.contains (bounds))
                    << row.name << " " << bounds.toString() << " at " << width << " x " << height;
            }
        }
    }
}

TEST (EditorLayout, LongestValueTextsFitTheirLabelsAtTheSmallestWindow)
{
    OpenEditor editor;
    // The smallest allowed size gives the labels their narrowest room.
    editor->setSize (760, 530);
    auto& p = editor.processor;

    // Each setting gives the longest text its label can show; a text that does not fit at the
    // label's smallest squeeze is cut with an ellipsis and the user loses the number or its unit.
    const auto setRaw = [&p] (const char* id, float value) {
        // The value given is normalised 0..1, not in the parameter's own units.
        p.apvts.getParameter (id)->setValueNotifyingHost (value);
    };
    const struct
    {
        const char* what;
        std::function<void()> setUp;
    } states[] = {
        { "imperial extremes",
          [&] {
              setRaw ("sourceSpeed", 1.0f);
              setRaw ("acceleration", 0.0f);
              setRaw ("distanceAtt", 1.0f);
              setRaw ("airEq", 1.0f);
              setRaw ("temperature", 0.0f);
              setRaw ("humidity", 1.0f);
              setRaw ("micDistance", 1.0f);
              setRaw ("micRotation", 0.0f);
              setRaw ("timeToPeak", 0.9f);
              setRaw ("gain", 0.0185f);
              // Selecting the unit sends a synchronous notification, so the labels are rewritten
              // before the checks run.
              editor->unitsBox.setSelectedId (1, juce::sendNotificationSync);
          } },
        { "metric extremes", [&] { editor->unitsBox.setSelectedId (2, juce::sendNotificationSync); } },
        { "time to peak in seconds",
          [&] {
              // Time-to-peak units are a processor field rather than a parameter; calling the
              // timer callback directly applies it to the label without running the message loop.
              p.guiTtpUnit = 1;
              editor->timerCallback();
          } },
        { "time to peak in feet and frames",
          [&] {
              p.guiTtpUnit = 2;
              editor->timerCallback();
          } },
    };

    for (const auto& state : states)
    {
        // Each state builds on the previous one, so reordering the list changes what is tested.
        state.setUp();
        for (auto* label :
             { &editor->sourceSpeedValue, &editor->accelerationValue, &editor->distanceAttValue, &editor->airEqValue,
               &editor->temperatureValue, &editor->humidityValue, &editor->micDistanceValue, &editor->micRotationValue,
               &editor->timeToPeakValue, &editor->gainValue })
        {
            // The text only gets the label's area inside its border.
            const auto textArea = label->getBorderSize().subtractedFrom (label->getLocalBounds());
            // Measured with the label's own font at full width, before any squeeze.
            const float textWidth = label->getFont().getStringWidthFloat (label->getText());
            // A label without its own squeeze limit uses the framework's default one.
            const float squeeze = label->getMinimumHorizontalScale() > 0.0f
                                      ? label->getMinimumHorizontalScale()
                                      : juce::Font::getDefaultMinimumHorizontalScaleFactor();
            // A text fits when its squeezed width fits the area; for example 100 pixels of text
            // with a squeeze of 0.7 needs 70 pixels.
            EXPECT_LE (textWidth * squeeze, static_cast<float> (textArea.getWidth()))
                << state.what << ": \"" << label->getText() << "\" in " << textArea.getWidth() << " pixels";
        }
    }
}
