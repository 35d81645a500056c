// mkconfig CONFIG KEY OUT   e.g. mkconfig ClientConfig.json DESKey.json ClientConfig.txt
//
// Checks that the configuration source is a JSON object and writes its text DES-enciphered with the
// key and IV of the key file, as the client reads it back with DESUtil::DefaultDecrypt. The text is
// enciphered as written, so the shipped resource holds exactly the source. Usage errors exit 2 (see
// common/Cli.h), a file that cannot be read, checked or written exits 1.
#include "common/Cli.h"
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
    std::string configPath, keyPath, outPath;
    CLI::App app{"mkconfig: checks the client configuration and writes it enciphered as the client reads it.",
                 "mkconfig"};
    app.add_option("CONFIG", configPath, "The readable configuration, a JSON object")
        ->type_name("FILE")
        ->required()
        ->check(toolcli::ExistingFile());
    app.add_option("KEY", keyPath, "The key file: the key and IV in JSON")
        ->type_name("FILE")
        ->required()
        ->check(toolcli::ExistingFile());
    app.add_option("OUT", outPath, "The enciphered resource to write")->type_name("FILE")->required();
    if (auto code = toolcli::Parse(app, argc, argv)) return *code;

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
