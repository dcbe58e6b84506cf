// Settings store over QSettings: backslash keys become nested groups.
#include "platform/settings.h"

#include "platform/qtext.h"
#include "platform/version.h"

#include <QSettings>
#include <QStringList>

namespace platform {

namespace {

// One key part or value name as a QSettings key component: '/' would split it
// into groups, so it is escaped (with '%' as the escape character).
QString keyPart(std::string_view gbk)
{
    // '%' is escaped before '/', so the '%' that the '/' escape brings in is not escaped again;
    // "a/b%" becomes "a%2Fb%25".
    QString part = toQString(gbk);
    part.replace(QLatin1Char('%'), QLatin1String("%25"));
    part.replace(QLatin1Char('/'), QLatin1String("%2F"));
    return part;
}

// The inverse of keyPart.
std::string fromKeyPart(const QString& part)
{
    QString text;
    for (qsizetype i = 0; i < part.size(); ++i) {
        // "%25" is matched exactly while "%2F" is matched in either case, and a '%' starting
        // neither sequence is kept as it is.
        if (part[i] == QLatin1Char('%') && part.mid(i, 3) == QLatin1String("%25")) {
            text += QLatin1Char('%');
            i += 2;
        } else if (part[i] == QLatin1Char('%') && part.mid(i, 3).compare(QLatin1String("%2F"), Qt::CaseInsensitive) == 0) {
            text += QLatin1Char('/');
            i += 2;
        } else {
            text += part[i];
        }
    }
    return fromQString(text);
}

// Empty parts are dropped, so "A\\\\B\\" gives "A/B", and an empty key or one of only backslashes
// gives an empty group, meaning the root.
QString groupPath(std::string_view key)
{
    QStringList parts;
    while (!key.empty()) {
        std::size_t sep = key.find('\\');
        std::string_view part = key.substr(0, sep);
        if (!part.empty())
            parts << keyPart(part);
        key.remove_prefix(sep == std::string_view::npos ? key.size() : sep + 1);
    }
    return parts.join(QLatin1Char('/'));
}

QString valuePath(std::string_view key, std::string_view name)
{
    QString group = groupPath(key);
    // With no group the value name sits at the top level of the store.
    return group.isEmpty() ? keyPart(name) : group + QLatin1Char('/') + keyPart(name);
}

} // namespace

Settings::Settings(std::unique_ptr<QSettings> store) : store_(std::move(store)) {}
Settings::Settings(Settings&&) noexcept = default;
Settings& Settings::operator=(Settings&&) noexcept = default;
Settings::~Settings() = default;

Settings Settings::userStore()
{
    // INI format in the user scope, with kProductName as organisation and no application name.
    return Settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                                QString::fromLatin1(kProductName)));
}

Settings Settings::iniFile(std::string_view fileName)
{
    return Settings(std::make_unique<QSettings>(toQString(fileName), QSettings::IniFormat));
}

bool Settings::keyExists(std::string_view key) const
{
    QString group = groupPath(key);
    // The root always counts as existing.
    if (group.isEmpty())
        return true;
    // A key exists when it holds values or sub-keys.
    for (const QString& stored : store_->allKeys()) {
        // The '/' after the group keeps key "Ab" from matching stored keys under "Abc".
        if (stored.startsWith(group + QLatin1Char('/')))
            return true;
    }
    return false;
}

std::vector<std::string> Settings::subKeys(std::string_view key) const
{
    const QString group = groupPath(key);
    // beginGroup and endGroup must stay paired: they change the store's current group, and every
    // other path here is built from the root.
    if (!group.isEmpty())
        store_->beginGroup(group);
    const QStringList groups = store_->childGroups();
    if (!group.isEmpty())
        store_->endGroup();
    std::vector<std::string> names;
    names.reserve(groups.size());
    for (const QString& stored : groups)
        names.push_back(fromKeyPart(stored));
    return names;
}

bool Settings::valueExists(std::string_view key, std::string_view name) const
{
    return store_->contains(valuePath(key, name));
}

void Settings::deleteKey(std::string_view key)
{
    // A group's removal takes its values and all sub-keys with it; an empty key removes everything
    // in the store.
    store_->remove(groupPath(key));
}

void Settings::deleteValue(std::string_view key, std::string_view name)
{
    store_->remove(valuePath(key, name));
}

std::string Settings::readString(std::string_view key, std::string_view name, std::string_view fallback) const
{
    QVariant value = store_->value(valuePath(key, name));
    if (!value.isValid())
        return std::string(fallback);
    return fromQString(value.toString());
}

int Settings::readInteger(std::string_view key, std::string_view name, int fallback) const
{
    // A missing value converts to an empty text, which fails toInt and so gives the fallback; " 42
    // " reads as 42, "4x" gives the fallback.
    QVariant value = store_->value(valuePath(key, name));
    bool ok = false;
    int number = value.toString().trimmed().toInt(&ok);
    return ok ? number : fallback;
}

bool Settings::readBool(std::string_view key, std::string_view name, bool fallback) const
{
    QVariant value = store_->value(valuePath(key, name));
    if (!value.isValid())
        return fallback;
    // "TRUE" reads as true, any nonzero integer such as "2" as true, and a text such as "yes"
    // gives the fallback.
    QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    int number = text.toInt(&ok);
    return ok ? number != 0 : fallback;
}

void Settings::writeString(std::string_view key, std::string_view name, std::string_view value)
{
    // Stored as a QString, so the file holds the text as UTF-8 and readString converts it back to
    // GBK.
    store_->setValue(valuePath(key, name), toQString(value));
}

void Settings::writeInteger(std::string_view key, std::string_view name, int value)
{
    store_->setValue(valuePath(key, name), value);
}

void Settings::writeBool(std::string_view key, std::string_view name, bool value)
{
    store_->setValue(valuePath(key, name), value ? 1 : 0);
}

void Settings::flush()
{
    // Also reads changes other processes made to the same file.
    store_->sync();
}

} // namespace platform
