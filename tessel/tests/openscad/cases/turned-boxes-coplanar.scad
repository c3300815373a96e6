// A box and a copy of it turned about z: their top and bottom faces share planes.
part = "a";
if (part == "a") cube([8, 5, 2], center = true);
else rotate([0, 0, 31]) cube([8, 5, 2], center = true);
