#pragma once
// Typed reads of one module's member of the save document. An absent member or key keeps the field's
// default; a member that is no object, or a key holding a value of another kind, is logged with its
// path ("ModLuckyTurn.UpgradeTimes holds "x", ...") and keeps the default too, and the reader
// remembers it (Damaged), so the module can have the file kept aside before a save overwrites what
// it could not read.
#include "json/JToken.h"

#include <cstdint>
#include <string>

class SavedMember {
  public:
    // `doc` is the whole save document (null reads as empty); `member` its key.
    SavedMember(const JObjectPtr& doc, std::string member);

    // Each returns whether `field` was set.
    bool Bool(const char* key, bool& field);
    // Whole numbers beyond the type's range saturate (logged) rather than wrap.
    bool Int(const char* key, int& field);
    bool Long(const char* key, std::int64_t& field);
    // Any number.
    bool Float(const char* key, float& field);
    // The member's object (empty when absent or damaged), for nested values.
    const JObjectPtr& Object() const { return obj; }

    // Something present could not be read; `Problem` names the first such thing.
    bool Damaged() const { return !problem.empty(); }
    const std::string& Problem() const { return problem; }

  private:
    JToken* Find(const char* key) const;
    bool Bad(const char* key, const JToken& node);

    std::string member;
    JObjectPtr obj;
    std::string problem;
};
