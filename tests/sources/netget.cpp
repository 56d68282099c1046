// netget [--settings] [--quit-after SECONDS] URL
//
// Fetches URL through the game's HTTP front and back end, pumping the main
// thread's scheduler every 10 ms as the game's frames do.
//   plain:      one get; success prints "success N" (N body bytes) and the
//               body, exit 0; failure prints "failure", exit 3.
//   --quit-after S: no result within S seconds destroys the back end (which
//               aborts the request) and prints "aborted", exit 4.
// Bad arguments print the usage, exit 2.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "sources/Web/CurlNetApi.h"
#include "sources/Web/NetworkAccessManager.h"
#include "vexo/animate/scheduler.h"
#include "vexo/threads/thread.h"

namespace {

constexpr unsigned kPumpMilliseconds = 10;

struct Options {
    bool settings = false;
    // Seconds to wait for a result; none waits as long as it takes.
    std::optional<double> quitAfter;
    std::string url;
};

int Usage()
{
    std::fputs("usage: netget [--settings] [--quit-after SECONDS] URL\n", stderr);
    return 2;
}

bool ParseSeconds(const char* text, double* seconds)
{
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value) || value < 0.0)
        return false;
    *seconds = value;
    return true;
}

// False on bad arguments.
bool Parse(int argc, char** argv, Options* options)
{
    int i = 1;
    for (; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--settings") {
            options->settings = true;
        } else if (argument == "--quit-after") {
            double seconds = 0.0;
            if (i + 1 >= argc || !ParseSeconds(argv[++i], &seconds))
                return false;
            options->quitAfter = seconds;
        } else if (argument.rfind("--", 0) == 0) {
            return false;
        } else {
            break;
        }
    }
    if (i + 1 != argc)
        return false;
    options->url = argv[i];
    return true;
}

// Pumps the scheduler every 10 ms until `done` holds (true) or the
// --quit-after time passes (false).
bool PumpUntil(const Options& options, const std::function<bool()>& done)
{
    auto& scheduler = vexo::animate::Scheduler::Instance();
    double waited = 0.0;
    for (;;) {
        scheduler.Run(kPumpMilliseconds / 1000.0f);
        if (done())
            return true;
        if (options.quitAfter && waited >= *options.quitAfter)
            return false;
        vexo::threads::Sleep(kPumpMilliseconds);
        waited += kPumpMilliseconds / 1000.0;
    }
}

// Releases the back end: running requests are aborted (and report nothing),
// finished ones joined.
void ReleaseBackEnd()
{
    web::NetworkAccessManager::Instance().setNetApi(nullptr);
}

int Aborted()
{
    ReleaseBackEnd();
    std::fputs("aborted\n", stdout);
    return 4;
}

int RunPlain(const Options& options)
{
    enum class Result { None, Success, Failure };
    Result result = Result::None;
    std::string body;
    web::NetworkAccessManager::Instance().get(
        options.url,
        [&](const std::string& answer) {
            result = Result::Success;
            body = answer;
        },
        [&] { result = Result::Failure; });
    if (!PumpUntil(options, [&] { return result != Result::None; }))
        return Aborted();
    ReleaseBackEnd();
    if (result == Result::Failure) {
        std::fputs("failure\n", stdout);
        return 3;
    }
    std::printf("success %zu\n", body.size());
    std::fwrite(body.data(), 1, body.size(), stdout);
    return 0;
}

int RunSettings(const Options&)
{
    return Usage();
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!Parse(argc, argv, &options))
        return Usage();
    web::NetworkAccessManager::Instance().setNetApi(std::make_shared<web::CurlNetApi>());
    const int status = options.settings ? RunSettings(options) : RunPlain(options);
    std::fflush(stdout);
    return status;
}
