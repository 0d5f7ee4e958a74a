#pragma once

#include "support/ScopedLocale.h"

#include <gtest/gtest.h>

#include <memory>

namespace CorvantixTest
{
/** Runs each number test once in the C locale and once in the German locale
    (',' as the decimal point), so that any dependence of the number helpers
    on the process locale shows up as a failure of the second run. */
class NumberLocaleTest : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        locale = std::make_unique<ScopedLocale> (GetParam());
        ASSERT_TRUE (locale->isActive()) << "locale " << GetParam() << " is not installed";
    }

    void TearDown() override { locale.reset(); }

private:
    std::unique_ptr<ScopedLocale> locale;
};

inline std::string localeTestName (const ::testing::TestParamInfo<const char*>& info)
{
    return std::string (info.param) == "C" ? "CLocale" : "GermanLocale";
}
}

#define CORVANTIX_INSTANTIATE_LOCALES(prefix, fixture)                                             \
    INSTANTIATE_TEST_SUITE_P (prefix, fixture, ::testing::Values ("C", CorvantixTest::germanLocale), \
                              CorvantixTest::localeTestName)
