// Kelo-Tape Echo on a JACK server of its own (dummy backend): the LV2 bundle in jalv, a real LV2
// host, and the Standalone app. jalv, with its generic GTK interface, dumps every message the
// plug-in sends to the interface; what the plug-in sends is what a host can know of its
// parameters.

#include "HostTestPaths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

const std::string kUri = kLv2Uri;

// The plain defaults, by parameter ID.
const std::map<std::string, float> kDefaults {
    { "input", 2 },     { "micVol", 5 },      { "paVol", 5 },     { "instVol", 5 },    { "instEcho", 1 },
    { "mode", 4 },      { "bass", 5 },        { "treble", 5 },    { "reverbVol", 3 },  { "repeatRate", 5 },
    { "intensity", 4 }, { "echoVol", 5 },     { "power", 1 },     { "hml", 1 },        { "echoOn", 1 },
    { "tempoSync", 0 }, { "rateRange", 1 },   { "stereoMode", 0 }, { "condition", 0 }, { "wf", 0 },
    { "torque", 0 },    { "lfoRate", 4 },     { "lfoWave", 0 },   { "lfoDepth", 0 },   { "lowCut", 0 },
    { "highCut", 0 },   { "master", 7 },      { "bypass", 0 },
};

std::string readText (const fs::path& path)
{
    std::ifstream in (path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A program started in a process group of its own, with its output read line by line.
class Program
{
public:
    Program (const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
    {
        int pipeEnds[2];
        if (pipe (pipeEnds) != 0)
            return;

        pid = fork();
        if (pid == 0)
        {
            setpgid (0, 0);
            dup2 (pipeEnds[1], STDOUT_FILENO);
            dup2 (pipeEnds[1], STDERR_FILENO);
            close (pipeEnds[0]);
            close (pipeEnds[1]);
            const int devNull = open ("/dev/null", O_RDONLY);
            dup2 (devNull, STDIN_FILENO);
            for (const auto& variable : environment)
                putenv (const_cast<char*> (variable.c_str()));
            std::vector<char*> argv;
            for (const auto& argument : arguments)
                argv.push_back (const_cast<char*> (argument.c_str()));
            argv.push_back (nullptr);
            execvp (argv[0], argv.data());
            _exit (127);
        }
        close (pipeEnds[1]);
        output = pipeEnds[0];
        if (pid < 0)
            return;
        setpgid (pid, pid);
        reader = std::thread ([this] { readLines(); });
    }

    ~Program()
    {
        stop();
        if (reader.joinable())
            reader.join();
        if (output >= 0)
            close (output);
    }

    bool started() const { return pid > 0; }

    // Waits for the program to end and for the last of its output.
    void finish()
    {
        if (pid > 0)
            waitpid (pid, nullptr, 0);
        pid = -1;
        if (reader.joinable())
            reader.join();
    }

    // True while the program runs.
    bool running()
    {
        if (pid <= 0)
            return false;
        int status = 0;
        if (waitpid (pid, &status, WNOHANG) == pid)
        {
            pid = -1;
            return false;
        }
        return true;
    }

    // Sends an interrupt, which a JUCE app on Linux takes as a request to quit.
    void interrupt()
    {
        if (pid > 0)
            kill (pid, SIGINT);
    }

    void stop()
    {
        if (! running())
            return;
        kill (-pid, SIGTERM);
        for (int i = 0; i < 50 && running(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        if (running())
        {
            kill (-pid, SIGKILL);
            waitpid (pid, nullptr, 0);
            pid = -1;
        }
    }

    struct Line
    {
        Clock::time_point time;
        std::string text;
    };

    std::vector<Line> lines() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return received;
    }

    std::string text() const
    {
        std::string all;
        for (const auto& line : lines())
            all += line.text + "\n";
        return all;
    }

private:
    void readLines()
    {
        std::string pending;
        char buffer[4096];
        for (;;)
        {
            const auto count = read (output, buffer, sizeof (buffer));
            if (count <= 0)
                break;
            pending.append (buffer, (size_t) count);
            for (auto end = pending.find ('\n'); end != std::string::npos; end = pending.find ('\n'))
            {
                const std::lock_guard<std::mutex> lock (mutex);
                received.push_back ({ Clock::now(), pending.substr (0, end) });
                pending.erase (0, end + 1);
            }
        }
    }

    pid_t pid = -1;
    int output = -1;
    std::thread reader;
    mutable std::mutex mutex;
    std::vector<Line> received;
};

// A patch:Set the plug-in sent.
struct Message
{
    Clock::time_point time;
    std::string property;   // the parameter ID
    float value;
};

// The plug-in's messages in jalv's dump: a "## Plugin => UI" header, then the message in Turtle.
std::vector<Message> pluginMessages (const std::vector<Program::Line>& lines)
{
    static const std::regex property ("patch:property <" + std::regex_replace (kUri, std::regex (R"([.?+*()\[\]])"), R"(\$&)")
                                      + ":([A-Za-z]+)>");
    static const std::regex value ("patch:value \"([-0-9.eE+]+)\"");

    std::vector<Message> messages;
    bool inMessage = false;
    for (const auto& line : lines)
    {
        if (line.text.rfind ("## ", 0) == 0)
        {
            inMessage = line.text.rfind ("## Plugin => UI", 0) == 0;
            if (inMessage)
                messages.push_back ({ line.time, {}, 0.0f });
            continue;
        }
        std::smatch match;
        if (inMessage && std::regex_search (line.text, match, property))
            messages.back().property = match[1];
        if (inMessage && std::regex_search (line.text, match, value))
            messages.back().value = std::stof (match[1]);
    }
    return messages;
}

// The last value the plug-in sent for each parameter.
std::map<std::string, float> lastValues (const std::vector<Message>& messages)
{
    std::map<std::string, float> values;
    for (const auto& message : messages)
        values[message.property] = message.value;
    return values;
}

class OnJack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_FAIL() << "jalv's interface and the Standalone need a display (the test command provides one)";

        home = fs::path (kTestHome).parent_path() / ("KeloJackHostTests-" + std::to_string (getpid()));
        fs::remove_all (home);
        fs::create_directories (home / ".lv2");
        // JUCE 7's LV2 plug-ins find their own bundle only in the standard folders.
        fs::copy (kLv2Bundle, home / ".lv2" / fs::path (kLv2Bundle).filename(), fs::copy_options::recursive);

        serverName = "kelo-jack-tests-" + std::to_string (getpid());
        environment = { "HOME=" + home.string(), "JACK_DEFAULT_SERVER=" + serverName, "JACK_NO_START_SERVER=1",
                        "JACK_NO_AUDIO_RESERVATION=1" };
        server = std::make_unique<Program> (
            std::vector<std::string> { "jackd", "--no-realtime", "-n", serverName, "-d", "dummy", "-r", "48000", "-p", "256" },
            environment);
        ASSERT_TRUE (server->started());
        ASSERT_TRUE (waitForServer()) << "the JACK server did not start:\n" << server->text();
    }

    void TearDown() override
    {
        host.reset();
        server.reset();
        fs::remove_all (home);
    }

    bool waitForServer()
    {
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            Program probe ({ "jack_lsp" }, environment);
            probe.finish();
            if (probe.text().find ("system:") != std::string::npos)
                return true;
            if (! server->running())
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
        return false;
    }

    // Starts jalv with the plug-in; extra arguments go before the URI.
    void startHost (std::vector<std::string> arguments = {})
    {
        // Line-buffered, or the last messages would wait in jalv's output buffer.
        arguments.insert (arguments.begin(), { "stdbuf", "-oL", "jalv.gtk3", "-g", "-d" });
        arguments.push_back (kUri);
        host = std::make_unique<Program> (arguments, environment);
        ASSERT_TRUE (host->started());
    }

    // Waits until the plug-in has told the host about every parameter.
    std::vector<Message> waitForEveryParameter()
    {
        const auto deadline = Clock::now() + std::chrono::seconds (20);
        while (Clock::now() < deadline && host->running())
        {
            const auto messages = pluginMessages (host->lines());
            if (lastValues (messages).size() >= kDefaults.size())
                return messages;
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
        return pluginMessages (host->lines());
    }

    // The messages of one second of processing, starting after half a second of settling.
    std::vector<Message> messagesOfAQuietSecond()
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (500));
        const auto start = Clock::now();
        std::this_thread::sleep_for (std::chrono::milliseconds (1000));
        std::vector<Message> later;
        for (const auto& message : pluginMessages (host->lines()))
            if (message.time >= start)
                later.push_back (message);
        return later;
    }

    fs::path writeState (const std::string& presetNumber)
    {
        const auto presets = readText (home / ".lv2" / fs::path (kLv2Bundle).filename() / "presets.ttl");
        std::smatch match;
        const std::regex state ("preset" + presetNumber + ">[\\s\\S]*?:StateString> (\"[^\"]+\")");
        if (! std::regex_search (presets, match, state))
            return {};

        const auto folder = home / "state";
        fs::create_directories (folder);
        std::ofstream (folder / "state.ttl") << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                                "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                                                "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n"
                                                "<>\n\ta pset:Preset ;\n\tlv2:appliesTo <"
                                             << kUri << "> ;\n\tstate:state [\n\t\t<" << kUri << ":StateString> "
                                             << match[1] << "\n\t] .\n";
        return folder;
    }

    // The names of the ports the JACK server has.
    std::string jackPorts()
    {
        Program list ({ "jack_lsp" }, environment);
        list.finish();
        return list.text();
    }

    fs::path home;
    std::string serverName;
    std::vector<std::string> environment;
    std::unique_ptr<Program> server, host;
};
} // namespace

TEST_F (OnJack, JalvSeesEveryDefaultRightAfterInstantiationAndThenNothingMore)
{
    startHost();
    const auto values = lastValues (waitForEveryParameter());
    for (const auto& [id, defaultValue] : kDefaults)
    {
        SCOPED_TRACE (id);
        ASSERT_EQ (values.count (id), 1u) << "the host was never told\n" << host->text().substr (0, 4000);
        EXPECT_FLOAT_EQ (values.at (id), defaultValue);
    }
    EXPECT_EQ (values.size(), kDefaults.size());

    const auto later = messagesOfAQuietSecond();
    ASSERT_TRUE (host->running()) << host->text();
    EXPECT_TRUE (later.empty()) << later.size() << " messages in a second without changes, the first for "
                                << (later.empty() ? "" : later.front().property);
}

TEST_F (OnJack, JalvSeesTheValuesOfARestoredState)
{
    // Factory preset 7, "Spring Only": REVERB ONLY with the reverb at 6, the rest at defaults.
    const auto state = writeState ("07");
    ASSERT_FALSE (state.empty()) << "no state for preset 07 in presets.ttl";
    startHost ({ "-l", state.string() });

    auto expected = kDefaults;
    expected["mode"] = 12;
    expected["reverbVol"] = 6;

    const auto values = lastValues (waitForEveryParameter());
    for (const auto& [id, value] : expected)
    {
        SCOPED_TRACE (id);
        ASSERT_EQ (values.count (id), 1u) << "the host was never told";
        EXPECT_FLOAT_EQ (values.at (id), value);
    }

    const auto later = messagesOfAQuietSecond();
    ASSERT_TRUE (host->running()) << host->text();
    EXPECT_TRUE (later.empty()) << later.size() << " messages in a second without changes";
}

// The Standalone opens the device type saved in its settings, and saves it again when it quits.
TEST_F (OnJack, StandaloneOpensTheDeviceTypeItIsSetToAndKeepsTheChoice)
{
    const auto settings = home / ".config" / "Kelo-Tape Echo.settings";
    fs::create_directories (settings.parent_path());
    std::ofstream (settings) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                "  <VALUE name=\"audioSetup\">\n"
                                "    <DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"system\" audioInputDeviceName=\"system\"/>\n"
                                "  </VALUE>\n</PROPERTIES>\n";

    Program standalone ({ kStandalone }, environment);
    ASSERT_TRUE (standalone.started());
    // The client registers its ports one after another: wait for the last of them.
    const std::vector<std::string> expected { "Kelo-Tape Echo:in_1", "Kelo-Tape Echo:out_1", "Kelo-Tape Echo:out_2" };
    const auto hasAll = [&expected] (const std::string& ports) {
        return std::all_of (expected.begin(), expected.end(),
                            [&ports] (const std::string& port) { return ports.find (port) != std::string::npos; });
    };
    std::string ports;
    for (int attempt = 0; attempt < 100 && ! hasAll (ports); ++attempt)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        ports = jackPorts();
    }
    for (const auto& port : expected)
        EXPECT_NE (ports.find (port), std::string::npos) << port << " missing:\n" << ports << standalone.text();

    // The app quits as from its window's close button on an interrupt.
    ASSERT_TRUE (standalone.running()) << standalone.text();
    standalone.interrupt();
    standalone.finish();
    EXPECT_NE (readText (settings).find ("deviceType=\"JACK\""), std::string::npos) << readText (settings);
}
