// Locales: the current locale from the process environment, locales by
// identifier, and the values they answer.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "platform/cf.h"
#include "platform/cf/Object.h"

namespace {

using LocaleRef = cf::Ref<const __CFLocale>;

// Checks CFLocale objects made from the process environment, from identifiers and from the system
// locale, by reading their identifier and values back as text. The environment tests go through a
// guard object that clears the locale variables, lets a case set its own and restores the old ones
// on destruction. Two tables supply the cases, one of variable settings and one of identifiers.
// Values that are NULL or no string become "(none)" in comparisons, so a missing value can be
// expected like any other.
std::string text(CFTypeRef s) {
  return s && CFGetTypeID(s) == CFStringGetTypeID() ? cf::stringToUTF8(static_cast<CFStringRef>(s)) : "(none)";
}

// Takes over the reference from the create call. When used as str(x).get() inside a call, the
// temporary lives until the full expression ends, so the pointer is valid for that call but must
// not be kept.
cf::Ref<const __CFString> str(const char* s) {
  return cf::Ref<const __CFString>::adopt(CFStringCreateWithCString(nullptr, s, kCFStringEncodingUTF8));
}

// Sets the locale variables for one case and puts the old values back.
class LocaleEnvironment {
 public:
  // The position in this list is also the index into saved_, so both must keep the same length, as
  // must the loops that count to 4.
  static constexpr const char* kNames[] = {"LC_ALL", "LC_NUMERIC", "LC_MESSAGES", "LANG"};

  // Starts from a clean slate: a variable left over from the user's shell could otherwise outrank
  // the one a case sets. The value is copied into a string before unsetenv, since the pointer from
  // getenv may not survive a change to the environment.
  LocaleEnvironment() {
    for (size_t i = 0; i < 4; ++i) {
      const char* v = getenv(kNames[i]);
      saved_[i] = v ? std::optional<std::string>(v) : std::nullopt;
      unsetenv(kNames[i]);
    }
  }
  ~LocaleEnvironment() {
    for (size_t i = 0; i < 4; ++i) {
      // A variable that was unset is removed again rather than set to an empty string; the
      // optional keeps the two states apart.
      if (saved_[i])
        setenv(kNames[i], saved_[i]->c_str(), 1);
      else
        unsetenv(kNames[i]);
    }
  }
  // NULL leaves the variable unset, as the constructor made it, while "" really sets it to an
  // empty value. The table uses both.
  void set(const char* name, const char* value) {
    if (value) setenv(name, value, 1);
  }

 private:
  std::optional<std::string> saved_[4];
};

// The first four fields are the variables to set, with NULL for unset; the rest is what the
// resulting locale must answer.
struct CurrentCase {
  const char* lcAll;
  const char* lcNumeric;
  const char* lcMessages;
  const char* lang;
  const char* identifier;
  const char* decimal;
  const char* grouping;
  const char* measurement;
  bool metric;
};

class CurrentLocaleTest : public ::testing::TestWithParam<CurrentCase> {};

TEST_P(CurrentLocaleTest, FollowsTheEnvironmentAtTheTimeOfTheCall) {
  const CurrentCase& c = GetParam();
  // Declared outside the block so that the locale outlives the changed environment. The checks run
  // after the old variables are back, so the answers must come from what the locale took in when
  // it was made.
  LocaleRef locale;
  {
    LocaleEnvironment env;
    env.set("LC_ALL", c.lcAll);
    env.set("LC_NUMERIC", c.lcNumeric);
    env.set("LC_MESSAGES", c.lcMessages);
    env.set("LANG", c.lang);
    locale = LocaleRef::adopt(CFLocaleCopyCurrent());
  }
  ASSERT_TRUE(locale);
  EXPECT_EQ(CFGetTypeID(locale.get()), CFLocaleGetTypeID());
  EXPECT_EQ(text(CFLocaleGetIdentifier(locale.get())), c.identifier);
  EXPECT_EQ(text(CFLocaleGetValue(locale.get(), kCFLocaleIdentifier)), c.identifier);
  EXPECT_EQ(text(CFLocaleGetValue(locale.get(), kCFLocaleDecimalSeparator)), c.decimal);
  EXPECT_EQ(text(CFLocaleGetValue(locale.get(), kCFLocaleGroupingSeparator)), c.grouping);
  EXPECT_EQ(text(CFLocaleGetValue(locale.get(), kCFLocaleMeasurementSystem)), c.measurement);
  // Compares addresses, which works because the two CFBoolean values are shared constants.
  EXPECT_EQ(CFLocaleGetValue(locale.get(), kCFLocaleUsesMetricSystem), c.metric ? kCFBooleanTrue : kCFBooleanFalse);
}

// The encoding and modifier are dropped from a name, so "de_DE.UTF-8@euro" gives "de_DE". The
// bytes e2 80 af are the UTF-8 form of U+202F, the narrow no-break space that groups digits in
// French.
INSTANTIATE_TEST_SUITE_P(
    Environments, CurrentLocaleTest,
    ::testing::Values(
        CurrentCase{"en_US.UTF-8", nullptr, nullptr, nullptr, "en_US", ".", ",", "U.S.", false},
        CurrentCase{"de_DE.UTF-8@euro", nullptr, nullptr, nullptr, "de_DE", ",", ".", "Metric", true},
        CurrentCase{"fr_FR", nullptr, nullptr, nullptr, "fr_FR", ",", "\xe2\x80\xaf", "Metric", true},
        CurrentCase{"ja_JP.eucJP", nullptr, nullptr, nullptr, "ja_JP", ".", ",", "Metric", true},
        CurrentCase{"C", nullptr, nullptr, nullptr, "en_US_POSIX", ".", ",", "U.S.", false},
        CurrentCase{"POSIX", nullptr, nullptr, nullptr, "en_US_POSIX", ".", ",", "U.S.", false},
        CurrentCase{"C.UTF-8", nullptr, nullptr, nullptr, "en_US_POSIX", ".", ",", "U.S.", false},
        CurrentCase{nullptr, nullptr, nullptr, nullptr, "en_US_POSIX", ".", ",", "U.S.", false},
        // Which variable wins: LC_ALL, then LC_NUMERIC, LC_MESSAGES, LANG;
        // an empty one counts as unset.
        CurrentCase{"en_US", "de_DE", "fr_FR", "ja_JP", "en_US", ".", ",", "U.S.", false},
        CurrentCase{"", "de_DE", "fr_FR", "ja_JP", "de_DE", ",", ".", "Metric", true},
        CurrentCase{nullptr, nullptr, "fr_FR.UTF-8", "en_US", "fr_FR", ",", "\xe2\x80\xaf", "Metric", true},
        CurrentCase{nullptr, "", "", "de_DE.UTF-8", "de_DE", ",", ".", "Metric", true},
        // A name that is no locale identifier falls back.
        CurrentCase{"../../etc/passwd", nullptr, nullptr, nullptr, "en_US_POSIX", ".", ",", "U.S.", false}));

TEST(CurrentLocale, IsReadAgainOnEveryCall) {
  LocaleEnvironment env;
  env.set("LC_ALL", "de_DE.UTF-8");
  LocaleRef german = LocaleRef::adopt(CFLocaleCopyCurrent());
  // The first locale is still held when the variable changes; it must stay "de_DE" while the new
  // call sees "en_US".
  env.set("LC_ALL", "en_US.UTF-8");
  LocaleRef english = LocaleRef::adopt(CFLocaleCopyCurrent());
  EXPECT_EQ(text(CFLocaleGetIdentifier(german.get())), "de_DE");
  EXPECT_EQ(text(CFLocaleGetIdentifier(english.get())), "en_US");
}

struct CreateCase {
  const char* identifier;
  const char* canonical;  // NULL: no locale
  const char* language;
  const char* country;
};

class CreateLocaleTest : public ::testing::TestWithParam<CreateCase> {};

TEST_P(CreateLocaleTest, CanonicalIdentifierAndCodes) {
  const CreateCase& c = GetParam();
  LocaleRef locale = LocaleRef::adopt(CFLocaleCreate(nullptr, str(c.identifier).get()));
  // Refused identifiers leave early: their expected language and country are NULL and must not
  // reach the string comparisons below.
  if (!c.canonical) {
    EXPECT_FALSE(locale);
    return;
  }
  ASSERT_TRUE(locale);
  EXPECT_EQ(text(CFLocaleGetIdentifier(locale.get())), c.canonical);
  EXPECT_EQ(text(CFLocaleGetValue(locale.get(), kCFLocaleLanguageCode)), c.language);
  EXPECT_EQ(text(CFLocaleGetValue(locale.get(), kCFLocaleCountryCode)), c.country);
}

// A hyphen becomes an underscore and the country is put in capitals, so "en-US" and "en_us" both
// end as "en_US". The empty identifier is accepted and has no codes, whereas a space, a slash or
// letters outside ASCII yield no locale.
INSTANTIATE_TEST_SUITE_P(Identifiers, CreateLocaleTest,
                         ::testing::Values(CreateCase{"de_DE", "de_DE", "de", "DE"},
                                           CreateCase{"en-US", "en_US", "en", "US"},
                                           CreateCase{"en_us", "en_US", "en", "US"},
                                           CreateCase{"fr", "fr", "fr", "(none)"},
                                           CreateCase{"ja_JP.UTF-8", "ja_JP", "ja", "JP"},
                                           CreateCase{"", "", "(none)", "(none)"},
                                           CreateCase{"de DE", nullptr, nullptr, nullptr},
                                           CreateCase{"de_DE/../x", nullptr, nullptr, nullptr},
                                           CreateCase{"\xc3\xa9t\xc3\xa9", nullptr, nullptr, nullptr}));

TEST(Locale, RefusesWhatIsNotAnIdentifierOrAKey) {
  EXPECT_EQ(CFLocaleCreate(nullptr, nullptr), nullptr);
  // 4096 plain letters contain no forbidden character, so it is the length that must get this
  // identifier refused.
  std::string huge(4096, 'a');
  EXPECT_EQ(CFLocaleCreate(nullptr, str(huge.c_str()).get()), nullptr);
  LocaleRef locale = LocaleRef::adopt(CFLocaleCreate(nullptr, CFSTR("de_DE")));
  ASSERT_TRUE(locale);
  EXPECT_EQ(CFLocaleGetValue(locale.get(), CFSTR("kCFLocaleCalendarKey")), nullptr);
  EXPECT_EQ(CFLocaleGetValue(locale.get(), nullptr), nullptr);
  EXPECT_EQ(CFLocaleGetValue(nullptr, kCFLocaleIdentifier), nullptr);
  EXPECT_EQ(CFLocaleGetIdentifier(nullptr), nullptr);
  // Not a locale at all.
  EXPECT_EQ(CFLocaleGetIdentifier(reinterpret_cast<CFLocaleRef>(CFSTR("de_DE"))), nullptr);
}

TEST(Locale, SystemLocaleIsTheRootAndLivesForever) {
  CFLocaleRef system = CFLocaleGetSystem();
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(CFLocaleGetSystem(), system);
  // The system locale came from a Get function, so the caller owns no reference to give back. The
  // locale has to withstand this extra release, since it is read again below.
  CFRelease(system);
  EXPECT_EQ(text(CFLocaleGetIdentifier(system)), "");
  EXPECT_EQ(text(CFLocaleGetValue(system, kCFLocaleDecimalSeparator)), ".");
}

TEST(Locale, ValuesLiveAsLongAsTheLocale) {
  LocaleRef locale = LocaleRef::adopt(CFLocaleCreate(nullptr, CFSTR("de_DE")));
  ASSERT_TRUE(locale);
  CFTypeRef decimal = CFLocaleGetValue(locale.get(), kCFLocaleDecimalSeparator);
  // Asking twice must answer the same object with a count of 1: the locale owns the value and
  // lends it without a retain. The caller therefore must not release it, nor use it after the
  // locale is gone.
  EXPECT_EQ(CFLocaleGetValue(locale.get(), kCFLocaleDecimalSeparator), decimal);
  EXPECT_EQ(CFGetRetainCount(decimal), 1);
  EXPECT_EQ(text(decimal), ",");
}

}  // namespace
