// A table of typed handles: every entry gets a handle never handed out before
// (identifiers are not reused), so a handle of a removed entry is told apart
// from one the table never made, and neither ever reaches another entry.
//
// Handles are spaced `kStep` apart above a base of the table's own, so that
// small numbers, null and addresses of other things are never taken for an
// entry; tables with bases that differ modulo kStep never take each other's
// handles either.
#pragma once

#include "host/ResultCodes.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace harness {

template <class Handle, class Entry>
class HandleTable {
public:
    static constexpr uintptr_t kStep = 16;

    // `unknown` answers a handle never made, `removed` one of an entry removed.
    HandleTable(uintptr_t base, ResultCode unknown, ResultCode removed)
        : base_(base), unknown_(unknown), removed_(removed) {}

    Handle add(Entry entry) {
        const uint64_t id = nextId_++;
        entries_.emplace(id, std::move(entry));
        return handleOf(id);
    }

    // 0 and the entry, or the code that says why there is none.
    ResultCode find(Handle handle, const Entry*& entry) const {
        const uint64_t id = idOf(handle);
        if (id == 0 || id >= nextId_) return unknown_;
        auto it = entries_.find(id);
        if (it == entries_.end()) return removed_;
        entry = &it->second;
        return 0;
    }
    ResultCode find(Handle handle, Entry*& entry) {
        const Entry* found = nullptr;
        const ResultCode result = static_cast<const HandleTable&>(*this).find(handle, found);
        entry = const_cast<Entry*>(found);
        return result;
    }

    ResultCode remove(Handle handle) {
        const Entry* found = nullptr;
        if (ResultCode missing = find(handle, found)) return missing;
        entries_.erase(idOf(handle));
        return 0;
    }

    std::size_t size() const { return entries_.size(); }
    // Live handles, oldest first.
    std::vector<Handle> handles() const {
        std::vector<Handle> live;
        for (const auto& entry : entries_) live.push_back(handleOf(entry.first));
        return live;
    }

private:
    Handle handleOf(uint64_t id) const {
        return reinterpret_cast<Handle>(base_ + static_cast<uintptr_t>(id) * kStep);
    }
    // The identifier a handle stands for, or 0 when it stands for none.
    uint64_t idOf(Handle handle) const {
        const auto value = reinterpret_cast<uintptr_t>(handle);
        if (value <= base_ || (value - base_) % kStep != 0) return 0;
        return (value - base_) / kStep;
    }

    uintptr_t base_;
    ResultCode unknown_;
    ResultCode removed_;
    std::map<uint64_t, Entry> entries_;
    uint64_t nextId_ = 1;
};

}  // namespace harness
