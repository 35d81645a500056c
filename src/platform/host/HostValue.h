#pragma once
// Values that cross the boundary to the host application: the arguments of a host call and what a
// call returns. The kinds are the host's own (its strings, Integer, Long, Boolean, Double, JSON
// arrays and hash maps), so the client's conversion rules are visible at one place.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class HostCallback;
struct HostMap;

class HostValue {
  public:
    enum class Kind { None, String, Integer, Long, Boolean, Double, JsonArray, Map, Callback };

    HostValue() = default;
    static HostValue String(std::string text);
    static HostValue Integer(std::int32_t value);
    static HostValue Long(std::int64_t value);
    static HostValue Boolean(bool value);
    static HostValue Double(double value);
    // A host JSON array built from its JSON text.
    static HostValue JsonArray(std::string json);
    static HostValue Map(HostMap map);
    static HostValue Callback(std::shared_ptr<HostCallback> callback);

    Kind kind() const { return k; }
    bool IsNone() const { return k == Kind::None; }
    // String and JsonArray: the text; others: empty.
    const std::string& Text() const { return text; }
    // Integer and Long: the value; Double: truncated; Boolean: 0 or 1; others 0.
    std::int64_t AsLong() const;
    // Numbers as double; others 0.
    double AsDouble() const;
    // Boolean: the value; others false.
    bool AsBool() const { return k == Kind::Boolean && b; }
    // Map: the map; others null.
    const HostMap* AsMap() const { return map.get(); }
    const std::shared_ptr<HostCallback>& AsCallback() const { return callback; }

    // A readable form for logs and test messages: "none", "\"text\"", "Integer(7)", "Double(2.5)",
    // "Boolean(true)", "JsonArray([1])", "Map{k=Integer(1)}", "Callback".
    std::string Describe() const;
    // JSON text of the value: strings quoted, numbers, booleans, arrays as their JSON, maps as objects,
    // none and callbacks as null.
    std::string ToJson() const;

    bool operator==(const HostValue& other) const;

  private:
    Kind k = Kind::None;
    std::string text;
    std::int64_t i = 0;
    double d = 0;
    bool b = false;
    std::shared_ptr<const HostMap> map;
    std::shared_ptr<HostCallback> callback;
};

// A host hash map: its initial capacity and the entries in the order they were put.
struct HostMap {
    int capacity = 0;
    std::vector<std::pair<std::string, HostValue>> entries;

    void Put(std::string key, HostValue value);
    // The value under `key`, or null.
    const HostValue* Find(const std::string& key) const;
    bool operator==(const HostMap& other) const = default;
};
