// A 15 mm cube and a sphere of 48 segments a little larger than its inscribed one.
part = "a";
if (part == "a") cube(15, center = true);
else rotate([11, 23, 5]) sphere(r = 8.2, $fn = 48);
