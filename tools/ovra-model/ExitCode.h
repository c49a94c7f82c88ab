#pragma once
// Exit statuses of ovra-model.
namespace ovra {
namespace tool {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;  // the assets have errors, or the command could not do its job
constexpr int kExitUsage = 2;    // the command line itself is wrong

}  // namespace tool
}  // namespace ovra
