/*
 * Creates a separate temporary folder and deletes it with its contents.
 */
#include "tests/support/TempDir.h"

#include <unistd.h>

#include <random>
#include <system_error>

namespace testing_support {

TempDir::TempDir() {
    std::random_device device;
    m_path = std::filesystem::temp_directory_path() /
             ("trickstep-test-" + std::to_string(getpid()) + "-" + std::to_string(device()));
    std::filesystem::create_directories(m_path);
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error code overload reports failure without throwing, since an exception leaving a
    // destructor ends the program.
    std::filesystem::remove_all(m_path, ignored);
}

}  // namespace testing_support
