// A plate and letters standing into it from above: subtracted, they are
// engraved.
part = "a";
if (part == "a") translate([-7.5, -3, -1]) cube([15, 6, 1.2]);
else translate([0, 0, -0.4]) linear_extrude(height = 1) text("Q5 rail", size = 2.6, halign = "center", valign = "center", $fn = 16);
