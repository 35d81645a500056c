#pragma once
// A shared library opened when a feature first needs it instead of at start-up. Every library
// linked to the executable is loaded and relocated before main, with all of its own dependencies:
// the web client's TLS, Kerberos and LDAP stack, the mixer's synthesizers and decoders, the image
// loader's formats, the credential store's GIO. A run that never makes a request, plays a sound or
// decodes a picture need not pay for them. A feature whose library cannot be opened logs it once
// and carries on as without it.
//
// A library's functions are gathered in a struct of pointers with a `bool Bind(SharedLibrary&)`
// that binds each of them; `SharedLibrary::Load<Api>(soname)` opens the library and binds them once
// per process (the first call's soname counts), from any thread, and never closes it.
#include <string>

class SharedLibrary {
  public:
    // `Api` binds all of its functions or the library counts as missing. nullptr (logged once,
    // naming the library and the reason) when it cannot be opened or lacks a function.
    template <class Api> static const Api* Load(const char* soname) {
        static const Api* const api = [soname]() -> const Api* {
            static SharedLibrary library(soname);
            static Api functions{};
            return library.Open() && functions.Bind(library) ? &functions : nullptr;
        }();
        return api;
    }

    // Sets `out` to the library's function `symbol`; false (logged) when the library has none.
    template <class F> bool Bind(F*& out, const char* symbol) {
        out = reinterpret_cast<F*>(Find(symbol));
        return out != nullptr;
    }

    const std::string& soname() const { return name; }

  private:
    explicit SharedLibrary(std::string soname) : name(std::move(soname)) {}
    // Opens the library, searched where the dynamic linker searches; false (logged) when it fails.
    bool Open();
    void* Find(const char* symbol);

    std::string name;
    void* handle = nullptr;
};
