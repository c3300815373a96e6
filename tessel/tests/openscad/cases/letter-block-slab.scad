// The shipped LetterBlock (a block with a letter cut into it) and a slab
// through it at a slant.
use <Basics/LetterBlock.scad>
part = "a";
if (part == "a") scale(0.4) LetterBlock("M");
else translate([0, 0, 3]) rotate([9, -6, 14]) cube([16, 16, 1.5], center = true);
