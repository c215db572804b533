// The optical drives from a mount table: iso9660 and udf mount points only, octal escapes undone,
// each once, in the table's order.
#include "platform/OpticalDrives.h"

#include <gtest/gtest.h>

namespace {

TEST(OpticalDrives, TakesTheIso9660AndUdfMountPointsOnce) {
    const char table[] = "proc /proc proc rw 0 0\n"
                         "/dev/sr1 /run/media/u/GAME\\040DISC udf ro 0 0\n"
                         "/dev/sda2 /home ext4 rw 0 0\n"
                         "/dev/sr0\t/media/cdrom\tiso9660\tro\t0\t0\n"
                         "/dev/sr1 /run/media/u/GAME\\040DISC udf ro 0 0\n"
                         "/dev/loop1 /mnt/udf-image ext4 ro 0 0\n"
                         "short line\n"
                         "/dev/sr2 relative iso9660 ro 0 0\n"
                         "/dev/sr3 /media/back\\134slash iso9660 ro 0 0";
    EXPECT_EQ(
        platform::OpticalDrivesInMountTable(table),
        (std::vector<std::string>{"/run/media/u/GAME DISC", "/media/cdrom", "/media/back\\slash"}));
    EXPECT_TRUE(platform::OpticalDrivesInMountTable("").empty());
}

} // namespace
