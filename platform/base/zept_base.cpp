// The stand-in base library: every setter call becomes one "Name=value" entry
// of an append-only log. The log lives on the C heap, so it needs no
// construction before the first module registers its stamp at load, and its
// entries never reach the process memory manager's live-block count.
#include <zept_base.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

char** entries = nullptr;
int entry_count = 0;
int entry_capacity = 0;

// Appends "name=value"; an entry that cannot be stored is dropped, as a
// failed setter goes unnoticed by its caller.
int append(const char* name, const char* value)
{
    if (value == nullptr)
        value = "";
    if (entry_count == entry_capacity) {
        const int capacity = entry_capacity == 0 ? 32 : entry_capacity * 2;
        void* grown = std::realloc(entries, sizeof(char*) * static_cast<std::size_t>(capacity));
        if (grown == nullptr)
            return 1;
        entries = static_cast<char**>(grown);
        entry_capacity = capacity;
    }
    const std::size_t length = std::strlen(name) + 1 + std::strlen(value) + 1;
    char* text = static_cast<char*>(std::malloc(length));
    if (text == nullptr)
        return 1;
    std::snprintf(text, length, "%s=%s", name, value);
    entries[entry_count++] = text;
    return 0;
}

int append(const char* name, std::int32_t value)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%ld", static_cast<long>(value));
    return append(name, digits);
}

} // namespace

extern "C" {

int ZeptSetBuildProgram(const char* program) { return append("ZeptSetBuildProgram", program); }
int ZeptSetBuildView(const char* view) { return append("ZeptSetBuildView", view); }
int ZeptSetBuildYear(const char* year) { return append("ZeptSetBuildYear", year); }
int ZeptSetMajorNumber(std::int32_t major) { return append("ZeptSetMajorNumber", major); }
int ZeptSetMinorNumber(std::int32_t minor) { return append("ZeptSetMinorNumber", minor); }
int ZeptSetPatchNumber(std::int32_t patch) { return append("ZeptSetPatchNumber", patch); }
int ZeptSetCaptureNumber(std::int32_t capture) { return append("ZeptSetCaptureNumber", capture); }
int ZeptSetBuildNumber(std::int32_t build) { return append("ZeptSetBuildNumber", build); }
int ZeptSetExternalReleaseName(const char* name) { return append("ZeptSetExternalReleaseName", name); }
int ZeptSetExternalReleaseNameAndNumber(const char* nameAndNumber)
{
    return append("ZeptSetExternalReleaseNameAndNumber", nameAndNumber);
}

int ZeptStampCallCount() { return entry_count; }

const char* ZeptStampCall(int i) { return i >= 0 && i < entry_count ? entries[i] : nullptr; }
}
