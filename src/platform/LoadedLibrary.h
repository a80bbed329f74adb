#pragma once

#include <string>

namespace platform {

// A system library opened when the program first needs it, not with the program, so that start-up
// does not load and relocate it. Never closed: what the library hands out (handles, keys, modules
// it registers) may outlive any point where closing it would be safe. Failures throw
// platform::Error naming the library and the loader's reason.
class LoadedLibrary {
public:
    // Opens the library by its name for the loader (its soname).
    explicit LoadedLibrary(const char* name);

    // The function of that name; a library without it is an error.
    template<typename Function> void resolve(const char* symbol, Function& function) const
    {
        function = reinterpret_cast<Function>(address(symbol, true));
    }
    // The function of that name, or null where this version of the library has none.
    template<typename Function> void resolveOptional(const char* symbol, Function& function) const
    {
        function = reinterpret_cast<Function>(address(symbol, false));
    }

    // Throws an error of this library: its name, then what went wrong.
    [[noreturn]] void fail(const std::string& what) const;

private:
    void* address(const char* symbol, bool required) const;

    std::string m_name;
    void* m_handle = nullptr;
};

} // namespace platform
