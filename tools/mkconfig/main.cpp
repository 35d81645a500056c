// mkconfig <ClientConfig.json> <DESKey.json> <out.txt>
//
// Checks that the configuration source is a JSON object and writes its text DES-enciphered with the
// key and IV of the key file, as the client reads it back with DESUtil::DefaultDecrypt. The text is
// enciphered as written, so the shipped resource holds exactly the source.
#include "engine/AtomicFile.h"
#include "storage/CipherKey.h"
#include "storage/DESUtil.h"
#include "json/JToken.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "mkconfig: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) return Fail("usage: mkconfig <ClientConfig.json> <DESKey.json> <out.txt>");
    const std::string configPath = argv[1];
    const std::string keyPath = argv[2];
    const std::string outPath = argv[3];

    std::string configText;
    std::string keyText;
    std::string error;
    if (!AtomicFile::Read(configPath, configText, &error)) return Fail("cannot read " + error);
    if (!AtomicFile::Read(keyPath, keyText, &error)) return Fail("cannot read " + error);

    try {
        if (!JObject::Parse(configText)) return Fail(configPath + " is not a JSON object");
    } catch (const JsonException& e) {
        return Fail(configPath + " is not valid JSON: " + e.what());
    }

    try {
        CipherKey key = CipherKey::FromJson(keyText, keyPath, DESKey::LENGTH);
        std::string cipherText = DESUtil::Encrypt(configText, key.key, key.iv);

        std::error_code ec;
        std::filesystem::path folder = std::filesystem::path(outPath).parent_path();
        if (!folder.empty()) std::filesystem::create_directories(folder, ec);
        if (ec) return Fail("cannot create " + folder.string() + ": " + ec.message());
        if (!AtomicFile::Write(outPath, cipherText, &error)) return Fail("cannot write " + error);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    return 0;
}
