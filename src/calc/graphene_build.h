#pragma once

#include <span>
#include <string>

namespace tavolen {

/// `tavolen build --graphene SHAPE [--disorder D] [--seed S] -o FILE.xyz|FILE.mtx`: writes a
/// graphene flake as a geometry or as its Hückel matrix; the exit status.
int run_graphene_build(std::span<const std::string> args);

}  // namespace tavolen
