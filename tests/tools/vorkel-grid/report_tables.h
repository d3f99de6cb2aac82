// A coordinate table of the JSON report rebuilt from its series, as a
// script would: coordinate -> tile line, each coordinate given once.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>

namespace vorkel::test {

inline std::map<std::int64_t, std::int64_t> report_table(const nlohmann::json& series)
{
    std::map<std::int64_t, std::int64_t> t;
    for (const auto& s : series)
        for (std::int64_t q = 0; q < s["repeat"].get<std::int64_t>(); ++q)
            for (const auto& run : s["runs"])
                for (std::int64_t i = 0; i < run[2].get<std::int64_t>(); ++i) {
                    const std::int64_t c = run[0].get<std::int64_t>() + q * s["step"].get<std::int64_t>() + i;
                    const std::int64_t line = run[1].get<std::int64_t>() + q * s["lines"].get<std::int64_t>();
                    EXPECT_TRUE(t.emplace(c, line).second) << "coordinate " << c << " twice, in " << s;
                }
    return t;
}

} // namespace vorkel::test
