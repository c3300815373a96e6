// @vitest-environment happy-dom
// The dialog "Pick a Location" driven through its controls.
import { afterEach, expect, test } from "vitest";
import { pageLifetimeStore } from "../../../editor/frame/new_element_memory";
import { LocationAssets } from "./location_assets";
import { pickLocation } from "./location_picker";
import { UserLocations } from "./user_locations";

const many = Array.from({ length: 250 }, (_, i) => `Dorf ${i}\t${46 + i / 1000}\t${7 + i / 1000}\t${400 + i}`).join("\n");
const FILES: Record<string, string> = {
  "/locations/countries.txt": "CH\nDE\n",
  "/locations/ch.txt": `Zürich\t47.3769\t8.5417\t408\nBern\t46.948\t7.4474\t540\n${many}\n`,
  "/locations/de.txt": "Berlin\t52.52\t13.405\t34\n",
};

function parts() {
  const assets = new LocationAssets(async (path) => {
    const text = FILES[path];
    if (text === undefined) throw new Error(`${path}: HTTP 404`);
    return text;
  });
  const users = new UserLocations(pageLifetimeStore("locations"), { read: async () => null });
  return { assets, users, language: "en", browserLanguage: "de-CH" };
}

const field = (name: string) => document.querySelector<HTMLInputElement>(`[data-field="${name}"]`)!;
const type = (name: string, text: string) => {
  field(name).value = text;
  field(name).dispatchEvent(new Event("input"));
};
const click = (selector: string) => document.querySelector<HTMLElement>(selector)!.click();
const opened = async () => {
  for (let i = 0; i < 50 && !document.querySelector(".location-picker"); i++) await new Promise((r) => setTimeout(r, 5));
};

afterEach(() => document.body.replaceChildren());

test("the country of the browser's region lists at most 200 rows with the notice; a typed point 3 km off Zürich is named after it", async () => {
  const picked = pickLocation(parts());
  await opened();
  expect(document.querySelectorAll(".location-picker-place")).toHaveLength(200);
  expect(document.querySelector(".location-picker-notice")!.textContent).toBe("Showing the first 200 of 252 matches — refine the search.");
  type("location-search", "zur");
  expect([...document.querySelectorAll(".location-picker-place-name")].map((e) => e.textContent)).toEqual(["Zürich"]);
  type("location-coordinates", `${47.3769 + 3 / 111.2} N, 8.5417 E`);
  expect(field("location-hint").textContent).toBe("Selected location: Zürich");
  expect(document.querySelector<HTMLButtonElement>(".location-picker-save")!.disabled).toBe(true);
  click('.vukla-dialog-footer [data-result="OK"]');
  const location = await picked;
  expect(location?.name).toBe("Zürich");
  expect(location?.latitude).toBeCloseTo(47.3769 + 3 / 111.2, 6);
});

test("a row fills the fields; saved as an own location it is listed first, marked as the user's own, and can be deleted; Close answers nothing", async () => {
  const p = parts();
  const picked = pickLocation(p);
  await opened();
  type("location-search", "bern");
  click(".location-picker-place");
  expect(field("location-name").value).toBe("Bern, Switzerland");
  expect(field("location-height").value).toBe("540");
  expect(field("location-coordinates").value).toBe("46.94800° N, 7.44740° E");
  type("location-name", "Office");
  click(".location-picker-save");
  for (let i = 0; i < 50 && (await p.users.list()).length === 0; i++) await new Promise((r) => setTimeout(r, 5));
  expect((await p.users.list()).map((o) => o.location.name)).toEqual(["Office"]);
  type("location-search", "");
  await new Promise((r) => setTimeout(r, 10));
  const first = document.querySelector<HTMLElement>(".location-picker-place")!;
  expect(first.classList.contains("own")).toBe(true);
  expect(first.title).toBe("Your own location");
  first.click();
  expect(document.querySelector<HTMLButtonElement>(".location-picker-delete")!.disabled).toBe(false);
  click(".location-picker-delete");
  for (let i = 0; i < 50 && (await p.users.list()).length > 0; i++) await new Promise((r) => setTimeout(r, 5));
  expect(await p.users.list()).toEqual([]);
  type("location-coordinates", "47.37 O 8.63");
  expect(field("location-hint").textContent).toBe("Enter coordinates like 47.37, 8.63 or 47.37 N, 8.63 E.");
  click('.vukla-dialog-footer [data-result="CLOSE"]');
  expect(await picked).toBeUndefined();
});
