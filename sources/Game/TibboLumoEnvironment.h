#pragma once
// The game's environment: the user's language, from the user's default
// locale identifier, and the shape of the desktop. The entry point installs
// it in the engine's environment holder, which owns it from then on; the
// rest of the game reads the language only through that holder.
#include <cstdint>
#include <string>

#include "vexo/environment.h"

class TibboLumoEnvironment : public EnvironmentImpl {
public:
    TibboLumoEnvironment() = default;
    ~TibboLumoEnvironment() override;

    // The two-letter code of the user's language (LanguageOf of the user's
    // default locale identifier).
    std::string GetLanguage() override;
    // Whether the desktop is at least as near to 16:9 as to 4:3.
    bool IsWideScreen();

    // The game's language code of a locale identifier: "cn", "de", "es",
    // "fr", "it", "ja", "ko", "br" (Portuguese of Brazil), "ru", "pt"
    // (Portuguese of Portugal), and "en" for every identifier not listed.
    static std::string LanguageOf(std::uint32_t localeId);
    // The widescreen test of a desktop rectangle's right and bottom: the
    // ratio as a 32-bit float, ties to 16:9.
    static bool IsWideScreen(int right, int bottom);
};
