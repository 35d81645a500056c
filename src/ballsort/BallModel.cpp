#include "ballsort/BallModel.h"

#include "engine/Debug.h"
#include "engine/Resources.h"
#include "json/JToken.h"

#include <fmt/format.h>

namespace {

// "Id" and "ConfuNum" are numbers or decimal texts; a JSON float is read by its text, so 7.5 is no
// integer.
std::optional<int> IntOf(const JTokenPtr& node) {
    if (!node || !node->IsValid() || node->IsObject() || node->IsArray()) return std::nullopt;
    return MathTools::ParseInt(node->ToString());
}

bool RefuseWith(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

} // namespace

const ArrangeDict& BallLevelEntity::Arrange(AreaType area) const {
    switch (area) {
    case AreaType::Left:
        return LeftArrangeDict;
    case AreaType::Middle:
        return MiddleArrangeDict;
    case AreaType::Right:
        break;
    }
    return RightArrangeDict;
}

std::optional<int> BallLevelEntity::SolvedType(AreaType ring, int index) const {
    return Arrange(BallRing::AreaOf(ring, index)).Find(index);
}

BallModel& BallModel::Ins() {
    // A function-local static: its construction is guarded, so two first uses make one library.
    static BallModel instance;
    return instance;
}

std::optional<BallLevelConfig> BallModel::LevelConfigFromJson(std::string_view text, std::string* error) {
    JTokenPtr root;
    try {
        root = JToken::Parse(text);
    } catch (const std::exception& e) {
        RefuseWith(error, fmt::format("not JSON: {}", e.what()));
        return std::nullopt;
    }
    if (!root || !(root->IsArray() || root->IsObject())) {
        RefuseWith(error, "the top level is not an array or an object");
        return std::nullopt;
    }
    std::vector<JTokenPtr> records;
    if (JObjectPtr object = root->GetObject())
        for (const JMember& member : *object)
            records.push_back(member.value);
    else
        for (int i = 0; i < root->Count(); ++i)
            records.push_back(root->Get(i));
    BallLevelConfig config;
    for (const JTokenPtr& record : records) {
        if (!record || !record->IsObject() || record->Count() == 0) continue;
        auto id = IntOf(record->Get("Id"));
        if (!id) continue;
        BallLevelItem item;
        item.Id = *id;
        JTokenPtr confu = record->Get("ConfuNum");
        if (confu->IsValid()) {
            auto value = IntOf(confu);
            if (!value) {
                RefuseWith(error, fmt::format("level {}: \"ConfuNum\" is not an integer ({})", *id,
                                              confu->ToString()));
                return std::nullopt;
            }
            item.ConfuNum = *value;
        }
        for (auto [name, field] : {std::pair{"Left", &item.Left}, std::pair{"Middle", &item.Middle},
                                   std::pair{"Right", &item.Right}}) {
            JTokenPtr member = record->Get(name);
            if (!member->IsValid() || member->IsObject() || member->IsArray()) {
                RefuseWith(error, fmt::format("level {}: \"{}\" is missing or not a text", *id, name));
                return std::nullopt;
            }
            *field = member->ToString();
        }
        config.data.push_back(std::move(item));
    }
    return config;
}

std::optional<BallLevelConfig> BallModel::CreateLevelConfig() {
    auto text = Resources::LoadText(LEVEL_PATH);
    if (!text) {
        Debug::LogError(fmt::format("[BallGame] the level file {} is missing", LEVEL_PATH));
        return std::nullopt;
    }
    std::string error;
    auto config = LevelConfigFromJson(*text, &error);
    if (!config)
        Debug::LogError(fmt::format("[BallGame] the level file {} is refused: {}", LEVEL_PATH, error));
    return config;
}

std::map<int, BallLevelEntity> BallModel::CreateLevelEntityLib(const BallLevelConfig& config) {
    std::map<int, BallLevelEntity> lib;
    for (const BallLevelItem& item : config.data) {
        BallLevelEntity entity;
        entity.Id = item.Id;
        entity.ConfusionNum = item.ConfuNum;
        entity.LeftArrangeDict = ParseTools::ArrayToDict(item.Left);
        entity.MiddleArrangeDict = ParseTools::ArrayToDict(item.Middle);
        entity.RightArrangeDict = ParseTools::ArrayToDict(item.Right);
        lib[item.Id] = std::move(entity);
    }
    return lib;
}

std::string BallModel::CheckLevel(const BallLevelEntity& entity) {
    if (entity.ConfusionNum < 0) return fmt::format("\"ConfuNum\" {} is negative", entity.ConfusionNum);
    for (AreaType area : {AreaType::Left, AreaType::Middle, AreaType::Right}) {
        const char* name = area == AreaType::Left ? "Left" : area == AreaType::Middle ? "Middle" : "Right";
        AreaType ring = area == AreaType::Right ? AreaType::Right : AreaType::Left;
        for (const auto& [index, type] : entity.Arrange(area)) {
            if (index < 1 || index > BallRing::RING_SIZE || BallRing::AreaOf(ring, index) != area)
                return fmt::format("\"{}\" names position {}, which is not in its area", name, index);
            if (type < 1 || type > BallRing::TYPE_COUNT)
                return fmt::format("\"{}\" puts type {} on position {} (types are 1 to {})", name, type,
                                   index, BallRing::TYPE_COUNT);
        }
    }
    for (AreaType ring : {AreaType::Left, AreaType::Right})
        for (int index = 1; index <= BallRing::RING_SIZE; ++index)
            if (!entity.SolvedType(ring, index))
                return fmt::format("position {} of the {} ring has no ball, so it can never be solved", index,
                                   ring == AreaType::Left ? "left" : "right");
    return {};
}

bool BallModel::Init() {
    auto config = CreateLevelConfig();
    if (!config) {
        Replace({});
        return false;
    }
    Replace(CreateLevelEntityLib(*config));
    return true;
}

bool BallModel::InitFromText(std::string_view text) {
    std::string error;
    auto config = LevelConfigFromJson(text, &error);
    if (!config) {
        Debug::LogError(fmt::format("[BallGame] the level file is refused: {}", error));
        Replace({});
        return false;
    }
    Replace(CreateLevelEntityLib(*config));
    return true;
}

void BallModel::Replace(std::map<int, BallLevelEntity> lib) {
    m_LevelEntitiyLib = std::move(lib);
    m_Refused.clear();
    for (const auto& [id, entity] : m_LevelEntitiyLib) {
        std::string reason = CheckLevel(entity);
        if (reason.empty()) continue;
        Debug::LogError(fmt::format("[BallGame] level {} is refused: {}", id, reason));
        m_Refused[id] = std::move(reason);
    }
    int count = static_cast<int>(m_LevelEntitiyLib.size());
    for (int id = 1; id <= count; ++id)
        if (!m_LevelEntitiyLib.count(id)) {
            Debug::LogWarning(
                fmt::format("[BallGame] level ids are not 1 to {}: level {} is missing", count, id));
            break;
        }
}

const BallLevelEntity* BallModel::GetLevelEntityById(int id) const {
    auto it = m_LevelEntitiyLib.find(id);
    return it == m_LevelEntitiyLib.end() ? nullptr : &it->second;
}

std::string BallModel::RefusedReason(int id) const {
    auto it = m_Refused.find(id);
    return it == m_Refused.end() ? std::string() : it->second;
}

int BallModel::LevelIdFor(int level, int levelCount) {
    if (level < 1) level = 1;
    if (levelCount <= 0) return level;
    int id = level % levelCount;
    return id == 0 ? levelCount : id;
}
