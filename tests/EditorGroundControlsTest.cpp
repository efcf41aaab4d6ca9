// Checks the way to the ground's three controls in the window: the Ground button in the microphone
// panel opens a call-out over itself holding the Ground choice and the two height knobs, each bound
// to its host parameter both ways, with value texts in the window's units; closing the window with
// the call-out open takes it along. The picture of the open call-out is kept for a person to look at.
#include "EditorTestFixture.h"

#include <gtest/gtest.h>

using movanta::test::OpenEditor;

TEST (EditorGroundControls, TheGroundButtonOpensTheThreeControlsBoundToTheirParameters)
{
    OpenEditor editor;
    EXPECT_EQ (editor->groundButton.getButtonText(), "Ground...");
    ASSERT_TRUE (editor->groundButton.onClick != nullptr);
    editor->groundButton.onClick();

    ASSERT_NE (editor->groundCallout, nullptr);
    ASSERT_NE (editor->groundControls, nullptr);
    EXPECT_TRUE (editor->groundCallout->isVisible());
    EXPECT_EQ (editor->groundCallout->getParentComponent(), editor.editor.get());
    EXPECT_TRUE (editor->groundCallout->isParentOf (editor->groundControls.get()));
    auto& controls = *editor->groundControls;
    auto& apvts = editor.processor.apvts;

    // The defaults: no ground, 1.6 ft and 5.0 ft.
    EXPECT_EQ (controls.groundBox.getText(), "Off");
    EXPECT_EQ (controls.groundBox.getNumItems(), 8);
    EXPECT_EQ (controls.sourceHeightValue.getText(), "1.6 ft");
    EXPECT_EQ (controls.micHeightValue.getText(), "5.0 ft");

    // Picking a ground, turning a knob: the parameters follow.
    controls.groundBox.setSelectedItemIndex (3, juce::sendNotificationSync);
    EXPECT_EQ (apvts.getRawParameterValue ("ground")->load(), 3.0f);
    controls.micHeightSlider.setValue (1.0, juce::sendNotificationSync);
    EXPECT_EQ (apvts.getRawParameterValue ("micHeight")->load(), 1.0f);
    EXPECT_EQ (controls.micHeightValue.getText(), "100.0 ft");

    // A host's automation: the controls follow; the window's units: the texts follow.
    apvts.getParameter ("ground")->setValueNotifyingHost (apvts.getParameter ("ground")->convertTo0to1 (7.0f));
    apvts.getParameter ("sourceHeight")->setValueNotifyingHost (0.5f);
    editor.processor.guiUnits = 1;
    controls.updateValueLabels();
    EXPECT_EQ (controls.groundBox.getText(), "Hard");
    EXPECT_EQ (controls.sourceHeightSlider.getValue(), 0.5);
    EXPECT_EQ (controls.sourceHeightValue.getText(), "15.2 m"); // 400 ft x 0.125 = 50 ft
    EXPECT_EQ (controls.micHeightValue.getText(), "30.5 m");

    movanta::test::saveArtefact (movanta::test::snapshot (*editor), "editor-ground-callout");

    // The window closes with the call-out open.
    editor.close();
    EXPECT_EQ (editor.editor, nullptr);
}
