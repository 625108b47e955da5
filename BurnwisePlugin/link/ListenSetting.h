// The setting BURNWISE_LISTEN=ADDRESS[:PORT] or PORT: where the link listens.
#pragma once

#include <optional>
#include <string>

struct ListenSetting {
  std::string address;  // a numeric address or host name; never empty
  std::string port;     // decimal, 0 (any free port) to 65535
};

// Name of the environment variable.
constexpr char kListenVariable[] = "BURNWISE_LISTEN";

// Reads "ADDRESS", "ADDRESS:PORT", ":PORT" or "PORT" (digits alone); a
// missing part keeps its default. nullopt when the text is not of that form.
std::optional<ListenSetting> ParseListenSetting(const std::string& text,
                                                const ListenSetting& defaults);
