// The one place in the program that loads a shared library at run time. A module is
// looked for by its full path only, in the program's own folder (the build tree) and in
// the folder the install gives the modules: nothing in the environment can choose
// another file of the same name.

#include "modules/late_module.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace lirvanto::modules {

namespace {

#ifdef _WIN32
using Handle = HMODULE;
#else
using Handle = void*;
#endif

// The running program's folder, with a final separator; empty where it cannot be told.
std::string program_folder() {
#if defined(_WIN32)
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, n > 0 && n < MAX_PATH ? n : 0);
    return folder.substr(0, folder.find_last_of("\\/") + 1);
#elif defined(__linux__)
    std::vector<char> path(4096);
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return {};
    std::string folder(path.data(), static_cast<std::size_t>(n));
    return folder.substr(0, folder.rfind('/') + 1);
#else
    return {};
#endif
}

// Where `file_name` may be: beside the program, then in the installed modules' folder.
std::vector<std::string> places_of(const std::string& file_name) {
    const std::string folder = program_folder();
    if (folder.empty()) return {file_name};  // the system's own search
    std::string installed = LIRVANTO_MODULE_FOLDER;
    if (!installed.empty() && installed.front() != '/') installed = folder + installed;
    return {folder + file_name, installed + "/" + file_name};
}

Handle open_library(const std::string& path, std::string& error) {
#ifdef _WIN32
    Handle h = LoadLibraryA(path.c_str());
    if (!h) error = "error " + std::to_string(GetLastError());
#else
    Handle h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) error = dlerror();
#endif
    return h;
}

void* find_entry(Handle h, const char* entry) {
#ifdef _WIN32
    return reinterpret_cast<void*>(GetProcAddress(h, entry));
#else
    return dlsym(h, entry);
#endif
}

// Tried once per module: a module that is missing stays missing for the process.
Handle load_once(const std::string& file_name) {
    static std::mutex mutex;
    static auto* loaded = new std::map<std::string, Handle>();  // never unloaded
    std::lock_guard lock(mutex);
    const auto known = loaded->find(file_name);
    if (known != loaded->end()) return known->second;
    Handle h = nullptr;
    // Every place's reason: the one that matters is seldom the last place's.
    std::string errors;
    for (const std::string& path : places_of(file_name)) {
        std::string error;
        if ((h = open_library(path, error))) break;
        errors += (errors.empty() ? "" : "; ") + error;
    }
    if (!h)
        std::fprintf(stderr, "lirvanto: cannot load %s: %s\n", file_name.c_str(), errors.c_str());
    loaded->emplace(file_name, h);
    return h;
}

}  // namespace

void* load_late_module(const char* file_name, const char* entry) {
    const Handle h = load_once(file_name);
    if (!h) return nullptr;
    void* address = find_entry(h, entry);
    if (!address) std::fprintf(stderr, "lirvanto: %s has no entry %s\n", file_name, entry);
    return address;
}

}  // namespace lirvanto::modules
