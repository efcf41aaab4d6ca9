// The compiled face of the Python package: converts between numpy arrays and Python values and the
// renderer's own settings, session and labels, and calls them. Every render runs with the
// interpreter lock released, so threads render in parallel.
#include "CommandLine.h"
#include "CommandLineParts.h"
#include "LabelRecord.h"
#include "LabelsFile.h"
#include "OptionTable.h"
#include "RenderError.h"
#include "RenderSession.h"
#include "SampleRender.h"
#include "TableOutputs.h"

#include <juce_events/juce_events.h>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace py = pybind11;
using namespace movanta::render;

namespace
{
// A label field as plain data, so that a record crosses process boundaries (Dask pickles it).
using FieldData = std::tuple<std::string, int, std::string>;
using RecordData = std::pair<std::vector<FieldData>, std::vector<std::vector<FieldData>>>;

std::vector<FieldData> fieldData (const std::vector<LabelField>& fields)
{
    std::vector<FieldData> data;
    for (const auto& field : fields)
        data.emplace_back (field.name, static_cast<int> (field.kind), field.value);
    return data;
}

std::vector<LabelField> fieldsOf (const std::vector<FieldData>& data)
{
    std::vector<LabelField> fields;
    for (const auto& [name, kind, value] : data)
        fields.push_back ({ name, static_cast<LabelField::Kind> (kind), value });
    return fields;
}

RecordData recordData (const LabelRecord& record)
{
    RecordData data { fieldData (record.fields), {} };
    for (const auto& pass : record.passes)
        data.second.push_back (fieldData (pass));
    return data;
}

// A label as Python values: numbers as floats (NaN where a quantity does not apply), integers,
// booleans, texts, and the passes as a list of such dicts.
py::dict labelDict (const LabelRecord& record)
{
    const auto valuesOf = [] (const std::vector<LabelField>& fields) {
        py::dict values;
        for (const auto& field : fields)
        {
            const auto name = py::str (field.name);
            switch (field.kind)
            {
                case LabelField::Kind::number:
                    values[name] = py::float_ (std::strtod (field.value.c_str(), nullptr));
                    break;
                case LabelField::Kind::integer:
                    values[name] = py::int_ (std::stoll (field.value));
                    break;
                case LabelField::Kind::boolean:
                    values[name] = py::bool_ (field.value == "true");
                    break;
                case LabelField::Kind::text:
                    values[name] = py::str (field.value);
                    break;
            }
        }
        return values;
    };
    auto label = valuesOf (record.fields);
    py::list passes;
    for (const auto& pass : record.passes)
        passes.append (valuesOf (pass));
    label["passes"] = passes;
    return label;
}

template <typename Value>
py::array_t<Value> arrayOf (const std::vector<Value>& values)
{
    py::array_t<Value> array (static_cast<py::ssize_t> (values.size()));
    std::copy (values.begin(), values.end(), array.mutable_data());
    return array;
}

py::dict trackDict (const TrackColumns& track)
{
    py::dict columns;
    columns["time_s"] = arrayOf (track.timeSeconds);
    columns["sample"] = arrayOf (track.sample);
    columns["pass"] = arrayOf (track.pass);
    columns["emission_s"] = arrayOf (track.emissionSeconds);
    columns["position_m"] = arrayOf (track.positionMetres);
    columns["distance_m"] = arrayOf (track.distanceMetres);
    columns["azimuth_deg"] = arrayOf (track.azimuthDegrees);
    columns["radial_velocity_mps"] = arrayOf (track.radialMetresPerSecond);
    columns["doppler_factor"] = arrayOf (track.dopplerFactor);
    columns["distance_gain_db"] = arrayOf (track.distanceGainDb);
    columns["reflected_emission_s"] = arrayOf (track.reflectedEmissionSeconds);
    columns["reflected_distance_m"] = arrayOf (track.reflectedDistanceMetres);
    columns["reflected_doppler_factor"] = arrayOf (track.reflectedDopplerFactor);
    columns["reflected_distance_gain_db"] = arrayOf (track.reflectedDistanceGainDb);
    return columns;
}

CommandLine parsed (const std::vector<std::string>& arguments)
{
    auto commandLine = parseCommandLine (arguments);
    if (! commandLine.error.empty())
        throw py::value_error (commandLine.error);
    return commandLine;
}

// `arguments`: the renderer's command line for one render; `audio`: the source's channels as a
// C-ordered float32 (channels, samples) array, or None for the built-in source the arguments name.
py::dict render (const std::vector<std::string>& arguments,
                 const std::optional<py::array_t<float, py::array::c_style | py::array::forcecast>>& audio)
{
    auto settings = parsed (arguments).settings;
    // The arrays stand for the files: the label names none.
    settings.inputPath.clear();
    settings.outputPath.clear();
    settings.trackPath.clear();

    std::vector<const float*> channels;
    std::int64_t length = 0;
    if (audio)
    {
        // C-ordered: each channel's samples follow the one before (an empty source has none).
        length = audio->shape (1);
        for (py::ssize_t channel = 0; channel < audio->shape (0); ++channel)
            channels.push_back (audio->data() + channel * length);
    }

    // Ctrl-C, or a notebook's Interrupt, stops a long render: Python runs its signal handlers only
    // with the lock held, so the render takes it briefly every 50 ms of work to let them run, and a
    // KeyboardInterrupt they raise ends the render with nothing kept.
    auto lastCheck = std::chrono::steady_clock::now();
    const auto checkSignals = [&lastCheck] {
        const auto now = std::chrono::steady_clock::now();
        if (now - lastCheck < std::chrono::milliseconds (50))
            return;
        lastCheck = now;
        py::gil_scoped_acquire held;
        if (PyErr_CheckSignals() != 0)
            throw py::error_already_set();
    };

    RenderedSamples rendered;
    {
        py::gil_scoped_release released;
        rendered = renderSamples (settings, channels, length, checkSignals);
    }

    // The samples are handed over as they are, interleaved as in a file: the array (channels, samples)
    // reads them across, so nothing is copied, and its transpose is the (samples, channels) array
    // audio-file libraries write.
    const auto channelCount = static_cast<py::ssize_t> (rendered.channelCount);
    const auto outputLength = static_cast<py::ssize_t> (rendered.frames.size()) / channelCount;
    auto* frames = new std::vector<float> (std::move (rendered.frames));
    const py::capsule owner (frames, [] (void* data) { delete static_cast<std::vector<float>*> (data); });
    const py::array_t<float> output (
        { channelCount, outputLength },
        { static_cast<py::ssize_t> (sizeof (float)), static_cast<py::ssize_t> (sizeof (float)) * channelCount },
        frames->data(), owner);

    py::dict result;
    result["audio"] = output;
    result["sample_rate"] = rendered.sampleRate;
    result["channel_names"] = rendered.channelNames;
    result["labels"] = labelDict (rendered.label);
    result["track"] = trackDict (rendered.track);
    return result;
}

// A settings table as the renderer reads it (--manifest, or drawn with --count), read once: each
// row's number and why it cannot be rendered (empty when it can), the table as rendered, the paths
// the command line gives for the labels and the table, and each row rendered on its own.
class Table
{
public:
    explicit Table (const std::vector<std::string>& arguments) : commandLine (parsed (arguments))
    {
        if (! commandLine.table)
            throw py::value_error ("not a table: give --manifest FILE or --count N");
    }

    std::vector<std::pair<int, std::string>> rows() const
    {
        std::vector<std::pair<int, std::string>> result;
        for (const auto& row : commandLine.table->rows)
            result.emplace_back (row.number, row.error);
        return result;
    }

    const std::string& labelsPath() const { return commandLine.labelsPath; }

    // Before any row renders, as the renderer does: a --track that is not a folder, or --labels
    // that cannot be written, is refused; the table is written to --manifest-out. Throws RenderError.
    void prepare() const
    {
        prepareTable (*commandLine.table);
        if (! commandLine.labelsPath.empty())
            LabelsFile check (commandLine.labelsPath);
    }

    // Renders one row to its files, as the renderer does; returns the one-line summary and the
    // row's label.
    std::pair<std::string, RecordData> renderRow (int number) const
    {
        const auto& rows = commandLine.table->rows;
        if (number < 1 || number > static_cast<int> (rows.size()))
            throw py::index_error ("the table has no row " + std::to_string (number));
        const auto& row = rows[static_cast<size_t> (number - 1)];
        if (! row.error.empty())
            throw py::value_error (row.error);

        py::gil_scoped_release released;
        auto result = renderPass (row.settings, {});
        result.output.row = row.number;
        return { result.summary, recordData (labelRecord (row.settings, result.output)) };
    }

private:
    CommandLine commandLine;
};

// The names of the options that set what is rendered and how: the controls, the numbers and the
// choices (the paths and the file formats are the command line's own).
std::vector<std::string> settingNames()
{
    std::vector<std::string> names;
    for (const auto& option : controlOptions())
        names.push_back (option.name);
    for (const auto& option : numberOptions())
        names.push_back (option.name);
    for (const auto& option : choiceOptions())
        names.push_back (option.name);
    return names;
}

// The arguments with every path made absolute, against the current folder: a worker elsewhere,
// in a folder of its own, reads and writes the files the arguments name from here.
std::vector<std::string> absoluteArguments (const std::vector<std::string>& arguments)
{
    parsing::GivenOptions given;
    try
    {
        given = parsing::collectOptions (arguments);
    }
    catch (const parsing::Failure& failure)
    {
        throw py::value_error (failure.message);
    }
    std::vector<std::string> absolute;
    for (const auto& [name, values] : given)
        for (const auto& value : values)
        {
            const bool isPath = findOption (pathOptions(), name) != nullptr && name != "shard" && ! value.empty();
            absolute.push_back ("--" + name);
            absolute.push_back (isPath ? std::filesystem::absolute (value).string() : value);
        }
    return absolute;
}

// A control's range in the unit a value with a metric unit is read in (km/h for speed), or in its
// only unit: what a message about an SI number converts.
std::pair<double, double> metricRange (const std::string& name)
{
    const auto* option = findOption (controlOptions(), name);
    if (option == nullptr)
        throw py::key_error (name);
    if (option->toMetric == nullptr)
        return { option->minimum, option->maximum };
    return { option->toMetric (option->minimum), option->toMetric (option->maximum) };
}

void writeLabels (const std::string& path, const std::vector<RecordData>& records)
{
    std::vector<LabelRecord> labels;
    for (const auto& [fields, passes] : records)
    {
        LabelRecord record { fieldsOf (fields), {} };
        for (const auto& pass : passes)
            record.passes.push_back (fieldsOf (pass));
        labels.push_back (record);
    }
    LabelsFile (path).write (labels);
}
} // namespace

PYBIND11_MODULE (_movanta, module)
{
    // The processor's parameters and timers expect the framework's message manager. It lives as long
    // as the process: torn down at interpreter exit, it could outlast threads still rendering.
    new juce::ScopedJuceInitialiser_GUI();

    // A render that cannot go on says why in one line, as the renderer does.
    py::register_exception<RenderError> (module, "RenderError", PyExc_RuntimeError);

    module.def ("render", &render, py::arg ("arguments"), py::arg ("audio"));
    module.def ("setting_names", &settingNames);
    py::class_<Table> (module, "Table")
        .def (py::init<const std::vector<std::string>&>(), py::arg ("arguments"))
        .def_property_readonly ("rows", &Table::rows)
        .def_property_readonly ("labels", &Table::labelsPath)
        .def ("prepare", &Table::prepare)
        .def ("render_row", &Table::renderRow, py::arg ("row"));
    module.def ("absolute_arguments", &absoluteArguments, py::arg ("arguments"));
    module.def ("metric_range", &metricRange, py::arg ("name"));
    module.def ("write_labels", &writeLabels, py::arg ("path"), py::arg ("records"));
}
