// Location assets, the user's own locations and the picker's choices.
// @vitest-environment happy-dom
import { describe, expect, test, vi } from "vitest";
import { pageLifetimeStore } from "../../../editor/frame/new_element_memory";
import { LocationAssets, parseCountryIndex, parsePlaces } from "./location_assets";
import { defaultName, firstCountry, hintText, nearestPlace } from "./location_picker";
import { readStoredLocation, UserLocations } from "./user_locations";

const ZURICH = { name: "Zürich", latitude: 47.3769, longitude: 8.5417, height: 408 };

describe("location assets", () => {
  test("the index keeps two-letter codes; place lines without a name or coordinates are skipped, a missing height is 0", () => {
    expect(parseCountryIndex("CH\n# comment\nde\nDE\nXYZ\n")).toEqual(["CH", "DE"]);
    expect(parsePlaces("Zürich\t47.3769\t8.5417\t408\n\t1\t2\nBad\tx\t2\nBern\t46.948\t7.4474\nOnly\t1\n")).toEqual([
      ZURICH,
      { name: "Bern", latitude: 46.948, longitude: 7.4474, height: 0 },
    ]);
  });

  test("the index retries after a failure; a country's list is loaded once and a failure caches none", async () => {
    const log = vi.fn();
    let fail = true;
    const text = vi.fn(async (path: string) => {
      if (path === "/locations/countries.txt") {
        if (fail) throw new Error("offline");
        return "CH\n";
      }
      throw new Error("HTTP 404");
    });
    const assets = new LocationAssets(text, log);
    expect(await assets.countries()).toEqual([]);
    expect(log).toHaveBeenCalledWith("Failed to load the location country index", expect.any(Error));
    fail = false;
    expect(await assets.countries()).toEqual(["CH"]);
    expect(await assets.placesOf("ch")).toEqual([]);
    expect(await assets.placesOf("CH")).toEqual([]);
    expect(text.mock.calls.filter(([path]) => path === "/locations/ch.txt")).toHaveLength(1);
    expect(log.mock.calls[1]![0]).toMatch(/^Failed to load built-in locations for CH: Error: HTTP 404/);
  });
});

describe("user locations", () => {
  test("the older stores are taken over once, bad ones skipped with their warnings; older field names are read", async () => {
    const legacy = {
      "user-locations": JSON.stringify([{ name: "Home", lat: 47.1, lon: 8.2, e: 500, cc: "CH" }, { name: "Broken", lat: "x" }]),
      "last-selected-location": "{not json",
    } as Record<string, string>;
    const warn = vi.fn();
    const files = pageLifetimeStore("locations");
    let n = 0;
    const users = new UserLocations(files, { read: async (name) => legacy[name] ?? null }, warn, () => `id${++n}`);
    const own = await users.list();
    expect(own).toEqual([{ id: "id1", location: { name: "Home", latitude: 47.1, longitude: 8.2, height: 500, country: "CH" } }]);
    expect(warn).toHaveBeenCalledWith("Skipping unreadable legacy last location", expect.anything());
    legacy["user-locations"] = "[]";
    const again = new UserLocations(files, { read: async (name) => legacy[name] ?? null }, warn);
    expect(await again.list()).toHaveLength(1);
    await again.setLastCountry("DE");
    expect(await again.lastCountry()).toBe("DE");
    await again.setLastLocation(ZURICH);
    expect(await again.lastLocation()).toEqual(ZURICH);
    expect(await again.list()).toHaveLength(1);
  });

  test("an unreadable legacy list warns and leaves the collection empty", async () => {
    const warn = vi.fn();
    const users = new UserLocations(pageLifetimeStore("locations"), { read: async (name) => (name === "user-locations" ? '{"a":1}' : null) }, warn);
    expect(await users.list()).toEqual([]);
    expect(warn).toHaveBeenCalledWith("Skipping unreadable legacy user locations", expect.anything());
  });

  test.each([
    [{ name: "A", lat: 1, lon: 2, mASL: 3, country: "CH" }, { name: "A", latitude: 1, longitude: 2, height: 3, country: "CH" }],
    [{ name: "A", lat: 91, lon: 2 }, undefined],
    [{ lat: 1, lon: 2 }, undefined],
    [null, undefined],
  ])("stored %j reads as %j", (stored, read) => {
    expect(readStoredLocation(stored)).toEqual(read);
  });
});

describe("the picker's choices", () => {
  const places = [ZURICH, { name: "Bern", latitude: 46.948, longitude: 7.4474, height: 540 }];

  test("a point 3 km from a place takes its name, 30 km is near it, far away is Custom", () => {
    const threeKm = nearestPlace(places, 47.3769 + 3 / 111.2, 8.5417);
    expect(threeKm!.km).toBeCloseTo(3, 1);
    expect(defaultName(threeKm)).toBe("Zürich");
    expect(defaultName(nearestPlace(places, 47.3769 + 30 / 111.2, 8.5417))).toBe("near Zürich");
    expect(defaultName(nearestPlace(places, 10, 10))).toBe("Custom");
  });

  test("the hint names the place, the nearby place with its distance, or the accepted forms", () => {
    const nearest = (lat: number, lon: number) => nearestPlace(places, lat, lon);
    expect(hintText("47.3769, 8.5417", nearest)).toBe("Selected location: Zürich");
    expect(hintText("47.6, 8.5417", nearest)).toBe("Near Zürich (25 km)");
    expect(hintText("47.37 O 8.63", nearest)).toBe("Enter coordinates like 47.37, 8.63 or 47.37 N, 8.63 E.");
  });

  test.each([
    [["AT", "CH", "DE"], "AT", "fr-FR", "de-DE", "AT"],
    [["CH", "DE", "FR"], "XX", "fr-FR", "de-DE", "FR"],
    [["CH", "DE"], undefined, "en", "de-DE", "DE"],
    [["CH", "DE"], undefined, "zz", "zz", "CH"],
    [["JP", "US"], undefined, "xx", "xx", "JP"],
  ])("codes %j, remembered %s, browser %s, page %s: %s first", (codes, remembered, browser, page, first) => {
    expect(firstCountry(codes, remembered, browser, page)).toBe(first);
  });
});
