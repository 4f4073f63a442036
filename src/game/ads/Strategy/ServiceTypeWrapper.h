#pragma once
// A handle of a Java class named at construction; kept for the library's service types.

#include <string>

#include "bridge/JavaClass.h"

namespace CustomAssets::Scripts::MediatorsService::Strategy {

class ServiceTypeWrapper : public bridge::JavaClass {
public:
    ServiceTypeWrapper(bridge::JavaRuntime& runtime, std::string className)
        : JavaClass(runtime, std::move(className)) {}
};

}  // namespace CustomAssets::Scripts::MediatorsService::Strategy
