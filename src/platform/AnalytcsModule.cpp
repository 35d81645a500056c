#include "platform/AnalytcsModule.h"

#include "config/ClientConfig.h"
#include "platform/NativeModule.h"

void AnalytcsModule::Init(JsonLiteDB&, const JObjectPtr&, std::function<void()> cb) {
    NativeModule::RequestTracking([](const JObjectPtr&) {});
    ClientConfig::ReportUserProperties = [](const std::vector<ClientConfig::UserProperty>& properties) {
        for (const auto& [name, value] : properties)
            UserProperty(name, StatValue(value));
    };
    if (cb) cb();
}

StatMap AnalytcsModule::ConvertParams(const StatMap& param) {
    StatMap copy;
    copy.reserve(param.size());
    for (const auto& [key, value] : param) {
        if (value.IsText() || value.IsNumber())
            copy.emplace_back(key, value);
        else
            copy.emplace_back(key, StatValue(value.ToText()));
    }
    return copy;
}

void AnalytcsModule::Event(const std::string& id, const std::string&, const StatMap& param,
                           const std::string& platform) {
    NativeModule::ReportEvent(platform, id, ConvertParams(param));
}
