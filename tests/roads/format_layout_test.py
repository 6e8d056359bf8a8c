"""The format rules' table against the worked examples the format library's documents give."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import format_layout  # noqa: E402

MIB = 2048  # sectors


class MakerReaders(unittest.TestCase):
    def test_sd_of_64_mib_is_fat12_of_32_sector_clusters_on_a_32_sector_bound(self):
        layout = format_layout.maker_volume(64 * MIB + 1, "mmcsd", ide=False)
        self.assertEqual((layout["fat_bits"], layout["cluster_sectors"]), (12, 32))
        self.assertEqual((layout["start"] + 1 + 2 * layout["fat_sectors"] + 32) % 32, 0)

    def test_sd_of_65_mib_is_fat16(self):
        self.assertEqual(format_layout.maker_volume(65 * MIB + 1, "mmcsd", ide=False)["fat_bits"], 16)

    def test_compactflash_above_16_mib_carries_64_sector_clusters_aligned_on_128(self):
        layout = format_layout.maker_volume(65536, "cf", ide=False)
        self.assertEqual((layout["cluster_sectors"], layout["fat_bits"], layout["start"]), (64, 12, 217))
        self.assertEqual(layout["total"], 65536 - 217)

    def test_a_card_above_2048_mb_is_taken_as_3999744_sectors(self):
        layout = format_layout.maker_volume(4095616, "mmcsd", ide=False)
        self.assertEqual((layout["start"], layout["start"] + layout["total"]), (245, 3999744))

    def test_an_ide_reader_counts_the_last_block_address(self):
        self.assertEqual(format_layout.maker_volume(65536, "cf", ide=True)["total"], 65535 - 217)


class OtherMakersReaders(unittest.TestCase):
    def test_a_20_mb_card_takes_2_sector_clusters(self):
        self.assertEqual(format_layout.other_makers_volume(20 * 1000000 // 512 + 1)["cluster_sectors"], 2)

    def test_the_volume_starts_one_track_in(self):
        layout = format_layout.other_makers_volume(65536)
        self.assertEqual((layout["start"], layout["hidden"], layout["total"]), (32, 32, 65535 - 32))


class Floppies(unittest.TestCase):
    def test_a_full_format_of_a_144_mb_floppy_is_the_template(self):
        layout = format_layout.floppy_volume(2880, quick=False)
        self.assertEqual((layout["cluster_sectors"], layout["fat_sectors"], layout["root_entries"]), (1, 9, 224))

    def test_a_120_mb_disk_takes_4_sector_clusters(self):
        self.assertEqual(format_layout.floppy_volume(245760, quick=False)["cluster_sectors"], 4)

    def test_a_quick_format_keeps_the_boot_sector(self):
        self.assertTrue(format_layout.floppy_volume(2880, quick=True)["keeps_boot"])


class RawFlash(unittest.TestCase):
    def test_smartmedia_of_16_mb(self):
        layout = format_layout.flash_volume(dict(kind="sm", code=0x73))
        self.assertEqual((layout["hidden"], layout["total"], layout["cluster_sectors"]), (41, 31959, 32))

    def test_memory_stick_of_128_mb_is_fat16_with_its_index_file(self):
        layout = format_layout.flash_volume(dict(kind="ms", blocks=8192, pages=32))
        self.assertEqual((layout["fat_bits"], layout["hidden"], layout["files"]), (16, 33, ("MEMSTICK.IND",)))

    def test_a_reader_showing_plain_sectors_takes_the_fat_road(self):
        values = dict(card="sm-16-bad0", reader="ide", family="nt4", operation="format-low-level")
        self.assertEqual({layout["start"] for layout in format_layout.layouts(values)}, {57, 217})


if __name__ == "__main__":
    unittest.main()
