/*
 * Appends ids as little-endian words whose top bit tells a reader whether another id follows.
 */
#include "tools/entrywriter/IdListWriter.h"

#include "engine/files/DataFileFormat.h"
#include "engine/files/EntryFormat.h"

bool AppendIdList(
    std::vector<std::uint8_t>& out, const std::vector<std::uint32_t>& ids, std::string& error)
{
    if (ids.empty()) {
        error = "an id list holds at least one id";
        return false;
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // The bit is taken by the continuation mark: ids 5 and 9 are stored as 0x80000005 and
        // 0x00000009.
        if (ids[i] & kIdListMore) {
            error = "an id has bit 31 set";
            return false;
        }
        const std::size_t at = out.size();
        out.resize(at + 4);
        StoreLe32(out.data() + at, ids[i] | (i + 1 < ids.size() ? kIdListMore : 0));
    }
    return true;
}
