/*
 * Keeps text values in QSettings under one fixed section, in the user's native store or a given
 * INI file. Each write is flushed at once, and the first that fails leaves a message that can be
 * fetched once. The first-run flags are plain reads turned into booleans.
 */
#include "shell/settings_store.h"

#include <QSettings>

namespace lumora {
namespace {

// The slash is QSettings' group separator, so "Check1Value" is stored as "STARTUP/Check1Value".
QString sectionKey(const char* key) { return QString::fromLatin1(kSettingsSection) + u'/' + QLatin1StringView(key); }

}  // namespace

SettingsStore::SettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                            QString::fromLatin1(kSettingsApplication))) {}

SettingsStore::SettingsStore(const QString& iniFile)
    : settings_(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

SettingsStore::~SettingsStore() = default;

std::optional<QString> SettingsStore::read(const char* key) const {
    const QVariant value = settings_->value(sectionKey(key));
    // An absent key gives an invalid variant, which keeps it apart from a stored empty text.
    if (!value.isValid()) return std::nullopt;
    return value.toString();
}

bool SettingsStore::write(const char* key, const QString& value) {
    settings_->setValue(sectionKey(key), value);
    // setValue may only change memory; syncing first lets the status below cover this write.
    settings_->sync();
    const QSettings::Status status = settings_->status();
    if (status == QSettings::NoError && settings_->isWritable()) return true;
    // Later failures keep the first message, even if their reason differs.
    if (!failure_) {
        const QString why = status == QSettings::FormatError
                                ? QStringLiteral("its contents cannot be read")
                                : QStringLiteral("it cannot be written (no permission, a read-only or full disk)");
        failure_ = QStringLiteral("The settings could not be saved in ") + location() + QStringLiteral(": ") + why +
                   QStringLiteral(". What this start stores is lost when the program ends.");
    }
    return false;
}

std::optional<QString> SettingsStore::takeFailureMessage() {
    if (!failure_ || failureTaken_) return std::nullopt;
    failureTaken_ = true;
    return failure_;
}

QString SettingsStore::location() const { return settings_->fileName(); }

bool readsAsTrue(const std::optional<QString>& value) {
    if (!value) return false;
    const QString text = value->trimmed();
    if (text.compare(QLatin1StringView(kTrueText), Qt::CaseInsensitive) == 0) return true;
    bool isNumber = false;
    // " -1 " reads as true; "0", "1.5" and numbers too large for long long read as false.
    const long long number = text.toLongLong(&isNumber);
    return isNumber && number != 0;
}

FirstRunFlags readFirstRunFlags(const SettingsStore& store) {
    // Positional: both fields are bool, so swapped values would still compile.
    return {readsAsTrue(store.read(kDataFilesGeneratedKey)), readsAsTrue(store.read(kControlsRegisteredKey))};
}

}  // namespace lumora
