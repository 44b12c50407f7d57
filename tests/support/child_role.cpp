#include "tests/support/child_role.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "tests/support/emulated_run.h"

extern char** environ;

namespace {

constexpr const char* RoleVariable = "VELMAR_TEST_CHILD_ROLE";
constexpr const char* ArgumentVariable = "VELMAR_TEST_CHILD_ARG_";  // followed by 0, 1, ...

std::map<std::string, ChildRole>& Roles() {
  static std::map<std::string, ChildRole> roles;
  return roles;
}

// Before the first test: a process started as a child plays its role and ends there.
class ChildRoleEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* name = std::getenv(RoleVariable);
    if (name == nullptr) return;
    auto found = Roles().find(name);
    if (found == Roles().end()) _exit(126);
    std::vector<std::string> args;
    for (int i = 0;; ++i) {
      const char* value = std::getenv((ArgumentVariable + std::to_string(i)).c_str());
      if (value == nullptr) break;
      args.push_back(value);
    }
    found->second(args);
    _exit(0);
  }
};

const bool kEnvironmentAdded = (::testing::AddGlobalTestEnvironment(new ChildRoleEnvironment), true);

}  // namespace

bool RegisterChildRole(const char* name, ChildRole role) {
  // Two roles of one name in a test program would leave one of them playing the other's part.
  if (!Roles().emplace(name, role).second) {
    fprintf(stderr, "two child roles are named \"%s\"\n", name);
    std::abort();
  }
  return kEnvironmentAdded;
}

pid_t StartChildRole(const char* name, const std::vector<std::string>& args) {
  if (std::getenv(RoleVariable) != nullptr) return -1;  // a child that did not play its role starts no other
  char self[4096];
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return -1;
  self[length] = 0;
  // Only the current test is selected: the environments are set up (and the role played) only when some
  // test is to run.
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string filter = "--gtest_filter=";
  if (test != nullptr) filter += std::string(test->test_suite_name()) + "." + test->name();
  std::vector<std::string> command = ProgramCommand({self, filter});

  std::vector<std::string> variables;
  for (char** v = environ; *v != nullptr; ++v) {
    std::string entry = *v;
    if (entry.rfind(RoleVariable, 0) != 0 && entry.rfind(ArgumentVariable, 0) != 0) variables.push_back(entry);
  }
  variables.push_back(std::string(RoleVariable) + "=" + name);
  for (size_t i = 0; i < args.size(); ++i) variables.push_back(ArgumentVariable + std::to_string(i) + "=" + args[i]);

  std::vector<char*> argv, envp;
  for (std::string& c : command) argv.push_back(c.data());
  argv.push_back(nullptr);
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  pid_t child = -1;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  return child;
}
