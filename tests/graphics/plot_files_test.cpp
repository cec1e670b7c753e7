// Plot files put in place: the reason given when a GIF cannot be written.
#include "graphics/plot_files.h"

#include <gd.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <string>

#include "support/support.h"

namespace zolka {
namespace {

// A full disk (a node with the numbers of the always-full device, made in a
// temporary directory) is reported as such, not as a failed conversion.
TEST(PlotFiles, GifOntoAFullDiskSaysSo) {
  test::TempDir dir;
  const std::string png = dir.file("page.png");
  gdImagePtr im = gdImageCreateTrueColor(64, 48);
  gdImageFilledRectangle(im, 0, 0, 63, 47, gdTrueColor(255, 255, 255));
  gdImageLine(im, 0, 0, 63, 47, gdTrueColor(0, 0, 255));
  FILE* f = std::fopen(png.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  gdImagePng(im, f);
  std::fclose(f);
  gdImageDestroy(im);

  std::string why;
  EXPECT_TRUE(png_to_gif(png, dir.file("ok.gif"), why)) << why;
  EXPECT_FALSE(png_to_gif(dir.file("missing.png"), dir.file("no.gif"), why));
  EXPECT_EQ(why, "the conversion to GIF failed");

  const std::string full = dir.file("full");
  if (mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
    GTEST_SKIP() << "cannot make a device node here";
  EXPECT_FALSE(png_to_gif(png, full, why));
  if (why == "Permission denied") GTEST_SKIP() << "devices not usable here";
  EXPECT_EQ(why, "No space left on device");
}

}  // namespace
}  // namespace zolka
