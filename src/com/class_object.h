// The classes that a server offers, and the objects through which COM creates them.
#pragma once

#include <span>

#include "com/object.h"

struct ObjectMapEntry {
  const CLSID& clsid;
  int registrationScript;  // a REGISTRY resource
  ObjectCore* (*create)();
};

template <class Object>
ObjectCore* NewObject() {
  return new Object;
}

HRESULT GetClassObject(std::span<const ObjectMapEntry> objectMap, REFCLSID clsid, REFIID iid, void** result);
