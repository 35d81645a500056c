#pragma once
// A label whose text is a localization key: when it is created with `Key` set, the Text on its
// object shows T(Key). `OriginStringValue` keeps the text the label had before (the template's
// placeholder), unless it was given.
#include "engine/MonoBehaviour.h"

#include <string>

class TextHelper : public MonoBehaviour {
  public:
    std::string Key;
    std::string OriginStringValue;

    // Sets the key and, once the label exists, its text.
    void SetKey(std::string key);
    // Shows T(Key) again (after a language change); nothing without a key.
    void Refresh();

    // Registers the class for templates: Key, OriginStringValue.
    static void Register();

  protected:
    void Awake() override;
};
