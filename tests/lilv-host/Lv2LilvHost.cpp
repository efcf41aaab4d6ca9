// A small LV2 host on lilv, the library most Linux hosts (Ardour among them) read bundles and run
// plug-ins with, for the tests to see the plug-in's parameters as such a host does: their
// declared defaults, and the values the plug-in announces on its output port (patch:Set messages,
// from which a host's generic controls take a parameter's value). It knows nothing of the plug-in
// beyond its URI.
//
// Usage: movanta-lilv-host URI STEP...
//   run            runs one block of silence, then prints each patch:Set the plug-in sent in it
//   restore FILE   restores the state saved in FILE (Turtle) through the plug-in's state interface
//   set NAME VALUE sends a patch:Set for the parameter URI:NAME with the next block, as a host does
//                  when the user moves its control
//
// Prints "default NAME VALUE" for every parameter the plug-in declares writable, then "block N" and
// a "set NAME VALUE" line for each announced value, then "done". Exits 1, with the reason on
// standard error, when the plug-in cannot be found, instantiated or restored.
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int32_t blockLength = 512;
constexpr uint32_t atomCapacity = 1 << 16;

class UridTable
{
public:
    LV2_URID map (const char* uri)
    {
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri)
                return static_cast<LV2_URID> (i + 1);
        uris.emplace_back (uri);
        return static_cast<LV2_URID> (uris.size());
    }

    const char* unmap (LV2_URID urid) const
    {
        return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
    }

    LV2_URID_Map mapFeature { this, [] (LV2_URID_Map_Handle handle, const char* uri) {
                                 return static_cast<UridTable*> (handle)->map (uri);
                             } };
    LV2_URID_Unmap unmapFeature { this, [] (LV2_URID_Unmap_Handle handle, LV2_URID urid) {
                                     return static_cast<UridTable*> (handle)->unmap (urid);
                                 } };

private:
    std::vector<std::string> uris;
};

// The part of a parameter's URI after the plug-in's own URI and its separator.
std::string shortName (const std::string& uri, const std::string& pluginUri)
{
    return uri.rfind (pluginUri + ":", 0) == 0 ? uri.substr (pluginUri.size() + 1) : uri;
}

struct World
{
    LilvWorld* world = lilv_world_new();
    ~World() { lilv_world_free (world); }
};

struct Node
{
    LilvNode* node;
    ~Node() { lilv_node_free (node); }
};

int fail (const std::string& reason)
{
    std::fprintf (stderr, "movanta-lilv-host: %s\n", reason.c_str());
    return 1;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc < 2)
        return fail ("usage: movanta-lilv-host URI [run | restore FILE | set NAME VALUE]...");
    const std::string pluginUri = argv[1];

    World world;
    lilv_world_load_all (world.world);
    Node uriNode { lilv_new_uri (world.world, pluginUri.c_str()) };
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world.world), uriNode.node);
    if (plugin == nullptr)
        return fail ("no plug-in <" + pluginUri + "> on LV2_PATH");

    // The defaults as a host's generic controls read them: lv2:default of each writable parameter
    // (lilv reads the plug-in's own data files when it is first asked about the plug-in).
    lilv_plugin_get_num_ports (plugin);
    Node writable { lilv_new_uri (world.world, LV2_PATCH__writable) };
    Node defaultValue { lilv_new_uri (world.world, LV2_CORE__default) };
    LilvNodes* parameters = lilv_world_find_nodes (world.world, uriNode.node, writable.node, nullptr);
    LILV_FOREACH (nodes, i, parameters)
    {
        const LilvNode* parameter = lilv_nodes_get (parameters, i);
        LilvNode* value = lilv_world_get (world.world, parameter, defaultValue.node, nullptr);
        std::printf ("default %s %s\n", shortName (lilv_node_as_uri (parameter), pluginUri).c_str(),
                     value != nullptr ? lilv_node_as_string (value) : "none");
        lilv_node_free (value);
    }
    lilv_nodes_free (parameters);

    UridTable urids;
    const LV2_URID atomInt = urids.map (LV2_ATOM__Int);
    const LV2_URID atomChunk = urids.map (LV2_ATOM__Chunk);
    const LV2_URID patchSet = urids.map (LV2_PATCH__Set);
    const LV2_URID patchProperty = urids.map (LV2_PATCH__property);
    const LV2_URID patchValue = urids.map (LV2_PATCH__value);

    int32_t maxBlock = blockLength, minBlock = blockLength, sequenceSize = atomCapacity;
    const LV2_Options_Option options[] = {
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), atomInt, &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), atomInt, &minBlock },
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__sequenceSize), sizeof (int32_t), atomInt, &sequenceSize },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    const LV2_Feature mapFeature { LV2_URID__map, &urids.mapFeature };
    const LV2_Feature unmapFeature { LV2_URID__unmap, &urids.unmapFeature };
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
    const LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* features[] = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };

    LilvInstance* instance = lilv_plugin_instantiate (plugin, sampleRate, features);
    if (instance == nullptr)
        return fail ("<" + pluginUri + "> could not be instantiated");

    // Every port connected as a host connects it: audio to silence, control inputs at their
    // defaults, the atom ports to sequences.
    Node audioClass { lilv_new_uri (world.world, LV2_CORE__AudioPort) };
    Node controlClass { lilv_new_uri (world.world, LV2_CORE__ControlPort) };
    Node atomClass { lilv_new_uri (world.world, LV2_ATOM__AtomPort) };
    Node inputClass { lilv_new_uri (world.world, LV2_CORE__InputPort) };
    const uint32_t portCount = lilv_plugin_get_num_ports (plugin);
    std::vector<std::vector<float>> audio (portCount);
    std::vector<float> controls (portCount, 0.0f);
    std::vector<std::unique_ptr<LV2_Atom_Sequence[]>> sequences (portCount);
    int atomInput = -1, atomOutput = -1;
    for (uint32_t index = 0; index < portCount; ++index)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, index);
        const bool isInput = lilv_port_is_a (plugin, port, inputClass.node);
        if (lilv_port_is_a (plugin, port, audioClass.node))
        {
            audio[index].assign (blockLength, 0.0f);
            lilv_instance_connect_port (instance, index, audio[index].data());
        }
        else if (lilv_port_is_a (plugin, port, controlClass.node))
        {
            LilvNode* portDefault = nullptr;
            lilv_port_get_range (plugin, port, &portDefault, nullptr, nullptr);
            controls[index] = portDefault != nullptr ? lilv_node_as_float (portDefault) : 0.0f;
            lilv_node_free (portDefault);
            lilv_instance_connect_port (instance, index, &controls[index]);
        }
        else if (lilv_port_is_a (plugin, port, atomClass.node))
        {
            sequences[index].reset (new LV2_Atom_Sequence[atomCapacity / sizeof (LV2_Atom_Sequence)]);
            lilv_instance_connect_port (instance, index, sequences[index].get());
            (isInput ? atomInput : atomOutput) = static_cast<int> (index);
        }
        else
        {
            lilv_instance_connect_port (instance, index, nullptr);
        }
    }
    if (atomInput < 0 || atomOutput < 0)
        return fail ("<" + pluginUri + "> has no atom ports to send or announce parameters on");

    LV2_Atom_Forge forge;
    lv2_atom_forge_init (&forge, &urids.mapFeature);
    LV2_Atom_Forge_Frame sequenceFrame;
    const auto startInput = [&] {
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (sequences[atomInput].get()), atomCapacity);
        lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);
    };
    startInput();

    lilv_instance_activate (instance);
    int blocks = 0;
    int status = 0;
    for (int argument = 2; argument < argc && status == 0; ++argument)
    {
        const std::string step = argv[argument];
        if (step == "run")
        {
            lv2_atom_forge_pop (&forge, &sequenceFrame);
            auto* output = sequences[atomOutput].get();
            output->atom.type = atomChunk;
            output->atom.size = atomCapacity - sizeof (LV2_Atom);
            lilv_instance_run (instance, blockLength);
            std::printf ("block %d\n", ++blocks);
            LV2_ATOM_SEQUENCE_FOREACH (output, event)
            {
                const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
                if (! lv2_atom_forge_is_object_type (&forge, event->body.type) || object->body.otype != patchSet)
                    continue;
                const LV2_Atom* property = nullptr;
                const LV2_Atom* value = nullptr;
                lv2_atom_object_get (object, patchProperty, &property, patchValue, &value, 0);
                if (property == nullptr || property->type != forge.URID || value == nullptr
                    || value->type != forge.Float)
                    continue;
                const char* uri = urids.unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body);
                std::printf ("set %s %g\n", shortName (uri != nullptr ? uri : "?", pluginUri).c_str(),
                             static_cast<double> (reinterpret_cast<const LV2_Atom_Float*> (value)->body));
            }
            startInput();
        }
        else if (step == "restore" && argument + 1 < argc)
        {
            const char* file = argv[++argument];
            LilvState* state = lilv_state_new_from_file (world.world, &urids.mapFeature, nullptr, file);
            if (state == nullptr)
            {
                status = fail (std::string ("no state in ") + file);
                break;
            }
            lilv_state_restore (state, instance, nullptr, nullptr, 0, features);
            lilv_state_free (state);
            std::printf ("restored\n");
        }
        else if (step == "set" && argument + 2 < argc)
        {
            const std::string name = argv[++argument];
            const float value = std::strtof (argv[++argument], nullptr);
            LV2_Atom_Forge_Frame objectFrame;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &objectFrame, 0, patchSet);
            lv2_atom_forge_key (&forge, patchProperty);
            lv2_atom_forge_urid (&forge, urids.map ((pluginUri + ":" + name).c_str()));
            lv2_atom_forge_key (&forge, patchValue);
            lv2_atom_forge_float (&forge, value);
            lv2_atom_forge_pop (&forge, &objectFrame);
        }
        else
        {
            status = fail ("unknown step '" + step + "'");
        }
    }
    lilv_instance_deactivate (instance);
    lilv_instance_free (instance);
    if (status == 0)
        std::printf ("done\n");
    return status;
}
