// Qt SQL loads its drivers through the application object: one for the whole run.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

int runRegistryWriter(const std::string& url, int who);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A writer of the concurrency test: this program started again, as a second manager would be.
    if (argc == 4 && std::strcmp(argv[1], "--registry-writer") == 0)
        return runRegistryWriter(argv[2], std::atoi(argv[3]));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
