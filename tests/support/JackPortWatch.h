#pragma once

// A client of our own on a test's JACK server that waits for other programs' ports to appear: the
// server tells it of every port registered, so a test waits for that event instead of polling for a
// set time. The JACK library is reached at run time (jackd2's libjack.so.0, which the JACK tools
// the test runs need anyway), so the test programs link nothing extra and need no JACK headers.
#include "SpawnedProgram.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include <dlfcn.h>

namespace movanta::test
{
class JackPortWatch
{
public:
    explicit JackPortWatch (const juce::String& serverName)
    {
        library = dlopen ("libjack.so.0", RTLD_LAZY | RTLD_LOCAL);
        if (library == nullptr)
            return;
        const auto open = function<void* (*)(const char*, int, int*, ...)> ("jack_client_open");
        const auto setCallback = function<int (*) (void*, void (*) (std::uint32_t, int, void*), void*)> (
            "jack_set_port_registration_callback");
        const auto activate = function<int (*) (void*)> ("jack_activate");
        portByName = function<void* (*)(void*, const char*)> ("jack_port_by_name");
        closeClient = function<int (*) (void*)> ("jack_client_close");
        if (open == nullptr || setCallback == nullptr || activate == nullptr || portByName == nullptr
            || closeClient == nullptr)
            return;

        constexpr int noStartServer = 0x01, serverNameGiven = 0x04; // JackNoStartServer, JackServerName
        int status = 0;
        client = open ("movanta-port-watch", noStartServer | serverNameGiven, &status, serverName.toRawUTF8());
        if (client == nullptr)
            return;
        setCallback (client, &JackPortWatch::portRegistered, this);
        if (activate (client) != 0)
        {
            closeClient (client);
            client = nullptr;
        }
    }

    ~JackPortWatch()
    {
        if (client != nullptr)
            closeClient (client);
        if (library != nullptr)
            dlclose (library);
    }

    bool connected() const { return client != nullptr; }

    // True once every port named exists; false if they did not all appear within the hang limit.
    bool waitForPorts (const juce::StringArray& names)
    {
        if (client == nullptr)
            return false;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds (hangLimitMilliseconds);
        std::unique_lock<std::mutex> lock (mutex);
        // Looked for after each registration the server reports, and once first, for ports that
        // were there before this client was.
        return registered.wait_until (lock, limit, [&] {
            for (const auto& name : names)
                if (portByName (client, name.toRawUTF8()) == nullptr)
                    return false;
            return true;
        });
    }

    JackPortWatch (const JackPortWatch&) = delete;
    JackPortWatch& operator= (const JackPortWatch&) = delete;

private:
    template <typename Function>
    Function function (const char* name) const
    {
        return reinterpret_cast<Function> (dlsym (library, name));
    }

    static void portRegistered (std::uint32_t, int, void* self)
    {
        auto& watch = *static_cast<JackPortWatch*> (self);
        {
            const std::lock_guard<std::mutex> lock (watch.mutex);
        }
        watch.registered.notify_all();
    }

    void* library = nullptr;
    void* client = nullptr;
    void* (*portByName) (void*, const char*) = nullptr;
    int (*closeClient) (void*) = nullptr;
    std::mutex mutex;
    std::condition_variable registered;
};
} // namespace movanta::test
