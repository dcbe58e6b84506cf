// Settings store: per-user store and INI files, kept in a temporary folder.
#include "platform/settings.h"

#include "platform/gbk.h"

#include <algorithm>

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::Settings;

namespace {

class SettingsTest : public testing::Test {
protected:
    // Test mode, together with pointing user-scope INI files at the temporary folder, keeps
    // userStore writes out of the real user's settings. The first test expects Tabellomatics.ini
    // to appear in that folder.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path());
    }

    std::string path(const char* name) const { return (dir_.path() + "/" + name).toStdString(); }

    QTemporaryDir dir_;
};

// Keys use backslashes as separators, and this prefix ends in one; keyExists accepts a key with or
// without the trailing backslash.
const std::string kReportKey = "Tabellomatics\\ReportSettings\\";

TEST_F(SettingsTest, UserStoreRoundTripsValuesUnderBackslashKeys)
{
    // The key name is GBK bytes containing a slash, a space and a percent sign, so the store must
    // keep them as one key name and not treat them as separators or escapes. The check on the
    // shorter "销售 1" key confirms the slash did not split it.
    std::string key = kReportKey + platform::utf8ToGbk("销售 1/2 100%");
    {
        Settings store = Settings::userStore();
        EXPECT_FALSE(store.keyExists(key));
        store.writeBool(key, "taoda", true);
        store.writeInteger(key, "mmPrintOffsetTop", -2500);
        store.writeString(key, "Title", platform::utf8ToGbk("联系电话"));
    }
    Settings store = Settings::userStore();
    EXPECT_TRUE(store.keyExists(key));
    EXPECT_TRUE(store.keyExists("Tabellomatics\\ReportSettings"));
    EXPECT_FALSE(store.keyExists(kReportKey + "Other"));
    EXPECT_FALSE(store.keyExists(kReportKey + platform::utf8ToGbk("销售 1")));
    EXPECT_TRUE(store.readBool(key, "taoda", false));
    EXPECT_EQ(store.readInteger(key, "mmPrintOffsetTop", 0), -2500);
    EXPECT_EQ(store.readString(key, "Title"), platform::utf8ToGbk("联系电话"));
    EXPECT_TRUE(QDir(dir_.path()).exists("Tabellomatics.ini"));

    store.deleteKey(key);
    EXPECT_FALSE(store.keyExists(key));
}

// Values are parsed on read. "three" is no integer, so the fallback -1 comes back, while " 0 "
// with spaces reads as 0. Booleans accept False and TRUE in any case, and the zero string reads as
// false. An unrecognised word such as "maybe" returns whichever fallback is passed.
TEST_F(SettingsTest, MissingOrMalformedValuesGiveTheFallback)
{
    std::string ini = path("print.ini");
    {
        Settings file = Settings::iniFile(ini);
        file.writeString("Report", "PageCount", "three");
        file.writeString("Report", "ColorPrint", "maybe");
        file.writeString("Report", "DoublePass", "False");
        file.writeString("Report", "NewFlag", "TRUE");
        file.writeString("Report", "Zero", " 0 ");
    }
    Settings file = Settings::iniFile(ini);
    EXPECT_EQ(file.readInteger("Report", "PageCount", -1), -1);
    EXPECT_EQ(file.readInteger("Report", "Missing", 7), 7);
    EXPECT_EQ(file.readInteger("Report", "Zero", 7), 0);
    EXPECT_TRUE(file.readBool("Report", "ColorPrint", true));
    EXPECT_FALSE(file.readBool("Report", "ColorPrint", false));
    EXPECT_FALSE(file.readBool("Report", "DoublePass", true));
    EXPECT_TRUE(file.readBool("Report", "NewFlag", false));
    EXPECT_FALSE(file.readBool("Report", "Zero", true));
    EXPECT_EQ(file.readString("Other", "x", "fallback"), "fallback");
    EXPECT_FALSE(file.valueExists("Report", "Missing"));
    EXPECT_TRUE(file.valueExists("Report", "Zero"));
    file.deleteValue("Report", "Zero");
    EXPECT_FALSE(file.valueExists("Report", "Zero"));
}

// Names with a slash, a percent sign, an escape-looking "%2F" and GBK bytes must come back byte
// for byte as written. A value stored directly under the prefix is not a key and is not listed,
// and an unknown key lists nothing.
TEST_F(SettingsTest, SubKeysListTheKeysDirectlyUnderAKeyAsWritten)
{
    const std::string names[] = {"plain", "a/b", "100%", "%2F", platform::utf8ToGbk("常用")};
    {
        Settings store = Settings::userStore();
        for (const std::string& name : names)
            store.writeString(kReportKey + name + "\\Inner", "Value", "x");
        store.writeString(kReportKey, "NotAKey", "y");
    }
    const Settings store = Settings::userStore();
    std::vector<std::string> listed = store.subKeys(kReportKey);
    std::vector<std::string> expected(std::begin(names), std::end(names));
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    // subKeys goes one level deep: under "plain" only "Inner" appears, not the value below it.
    EXPECT_EQ(store.subKeys(kReportKey + "plain"), std::vector<std::string>{"Inner"});
    EXPECT_TRUE(store.subKeys("Nowhere").empty());
}

} // namespace
