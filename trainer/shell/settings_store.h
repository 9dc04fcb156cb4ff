// The per-user settings store of the main program: text values by key in
// section "STARTUP" of application "LumoraZorv21".
#pragma once

#include <QString>

#include <memory>
#include <optional>

class QSettings;

namespace lumora {

inline constexpr char kSettingsApplication[] = "LumoraZorv21";
inline constexpr char kSettingsSection[] = "STARTUP";

inline constexpr char kControlsRegisteredKey[] = "ControlsRegistered2_G";
inline constexpr char kDataFilesGeneratedKey[] = "DataFilesGenerated2_G";
inline constexpr char kCheck1Key[] = "Check1Value";
inline constexpr char kCheck2Key[] = "Check2Value";
inline constexpr char kCheck3Key[] = "Check3Value";

inline constexpr char kTrueText[] = "True";

class SettingsStore {
public:
    // The user's own store (the registry on Windows, a .conf file under the
    // user's configuration folder elsewhere).
    SettingsStore();
    // A store in the given INI file, for tests and tools that must not touch
    // the user's settings.
    explicit SettingsStore(const QString& iniFile);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    std::optional<QString> read(const char* key) const;
    // Written through at once: a start interrupted later must still find it.
    // False when the store could not be written (a read-only home folder, a
    // broken file); failureMessage() then says where and why.
    bool write(const char* key, const QString& value);

    // After the first failed write, the message that says where the store is
    // and why it could not be written, once: later calls return nothing, so
    // a start reports a store it cannot write one time only.
    std::optional<QString> takeFailureMessage();

    // Where the store lives: its file, or its registry path on Windows.
    QString location() const;

private:
    std::unique_ptr<QSettings> settings_;
    std::optional<QString> failure_;
    bool failureTaken_ = false;
};

// A stored text read as a boolean: "True" (any case) or a non-zero whole
// number is true; anything else, and a missing key, is false.
bool readsAsTrue(const std::optional<QString>& value);

struct FirstRunFlags {
    bool dataFilesGenerated = false;
    bool controlsRegistered = false;
};

FirstRunFlags readFirstRunFlags(const SettingsStore& store);

// A check box value as stored: "1" checked, "0" unchecked.
inline QString checkValueText(bool checked) { return checked ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace lumora
