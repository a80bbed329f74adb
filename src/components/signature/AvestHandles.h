/*
 * Scope guards that close a library handle or log out a session on leaving the scope, zero meaning
 * there is nothing to release.
 */
#pragma once

#include "platform/crypto/OutsideCryptoLibrary.h"

namespace signature {

// Closes a library handle when the scope ends.
struct HandleCloser {
    const platform::crypto::AvCmEntryPoints& entries;
    uint32_t handle = 0;
    ~HandleCloser()
    {
        if (handle != 0)
            entries.AvCmCloseHandle(handle, 0);
    }
};

struct SessionCloser {
    // Held by reference, so the entry points must outlive the guard.
    const platform::crypto::AvCmEntryPoints& entries;
    uint32_t session = 0;
    ~SessionCloser()
    {
        if (session != 0)
            entries.AvCmLogout(session, 0);
    }
};

} // namespace signature
