// The dialog "Pick a Location": the user's own locations and the built-in
// places of a country, filtered by a search; a coordinate field that reads
// what users type, a hint naming the nearest listed place, a name, a height,
// and saving or deleting own locations. OK answers the location (and keeps
// it as the last chosen one); Close answers nothing.
import { ComboBox } from "../../../io/widgets/combo_box";
import { foldText } from "../../../io/widgets/search_match";
import { tr } from "../../../platform/i18n/page_translator";
import { openDialog } from "../../../platform/ui/dialog";
import { element } from "../../../platform/ui/element";
import { distanceKm, formatCoordinates, parseCoordinates } from "./coordinates";
import { countryName, type LocationAssets, type Place } from "./location_assets";
import type { OwnLocation, SkyLocation, UserLocations } from "./user_locations";

const ROWS_SHOWN = 200;
const PREFERRED_COUNTRIES = ["CH", "DE", "FR"];

export interface LocationPickerParts {
  assets: LocationAssets;
  users: UserLocations;
  /** The page's language (country names, the region guess). */
  language: string;
  /** The browser's language (navigator.language). */
  browserLanguage: string;
}

/** The region of a language tag ("de-CH" → "CH"), if it names one. */
function regionOf(language: string): string | undefined {
  try {
    return new Intl.Locale(language).maximize().region;
  } catch {
    return undefined;
  }
}

/** The first country shown: the remembered one, the browser's and the page's regions, CH, DE, FR, else the first code. */
export function firstCountry(codes: readonly string[], remembered: string | undefined, browserLanguage: string, language: string): string | undefined {
  const candidates = [remembered, regionOf(browserLanguage), regionOf(language), ...PREFERRED_COUNTRIES];
  return candidates.find((code) => code !== undefined && codes.includes(code)) ?? codes[0];
}

export interface NearestPlace {
  name: string;
  km: number;
}

/** The listed place nearest to the coordinates. */
export function nearestPlace(places: readonly Place[], latitude: number, longitude: number): NearestPlace | undefined {
  let best: NearestPlace | undefined;
  for (const place of places) {
    const km = distanceKm(latitude, longitude, place.latitude, place.longitude);
    if (!best || km < best.km) best = { name: place.name, km };
  }
  return best;
}

/** The name an unnamed result takes: the place within 5 km, "near" and the place within 100 km, else "Custom". */
export function defaultName(nearest: NearestPlace | undefined): string {
  if (nearest && nearest.km <= 5) return nearest.name;
  if (nearest && nearest.km <= 100) return `${tr("location-picker/near-name", "near")} ${nearest.name}`;
  return tr("location-picker/custom", "Custom");
}

/** The hint under the coordinates. */
export function hintText(coordinates: string, nearest: (lat: number, lon: number) => NearestPlace | undefined): string {
  const read = parseCoordinates(coordinates);
  if (!read) return coordinates.trim() === "" ? "" : tr("location-picker-bad-coordinates", "Enter coordinates like 47.37, 8.63 or 47.37 N, 8.63 E.");
  const place = nearest(read[0], read[1]);
  if (place && place.km <= 5) return `${tr("location-picker/selected", "Selected location")}: ${place.name}`;
  if (place && place.km <= 100) return `${tr("location-picker/near", "Near")} ${place.name} (${Math.round(place.km)} km)`;
  return "";
}

function row(label: string, control: HTMLElement): HTMLElement {
  const line = element("label", "location-picker-row");
  line.append(element("span", "location-picker-label", label), control);
  return line;
}

function textInput(field: string, placeholder: string, value = ""): HTMLInputElement {
  const input = document.createElement("input");
  input.type = "text";
  input.dataset.field = field;
  input.placeholder = placeholder;
  input.value = value;
  return input;
}

/** Opens the dialog; answers the chosen location, or nothing on Close. */
export async function pickLocation(parts: LocationPickerParts, start?: SkyLocation): Promise<SkyLocation | undefined> {
  const { assets, users, language } = parts;
  const [codes, remembered, last] = await Promise.all([assets.countries(), users.lastCountry().catch(() => undefined), users.lastLocation().catch(() => undefined)]);
  let own: OwnLocation[] = await users.list().catch(() => []);
  let country = firstCountry(codes, remembered, parts.browserLanguage, language);
  let places: Place[] = country ? await assets.placesOf(country) : [];
  let selectedOwn: string | undefined;
  const initial = start ?? last;

  const content = element("div", "location-picker");
  const search = textInput("location-search", tr("location-picker/search-placeholder", "Type to filter by name"));
  const countries = codes.map((code) => ({ value: code, text: countryName(code, language) })).sort((a, b) => a.text.localeCompare(b.text, language));
  const countryBox = new ComboBox({
    choices: countries,
    ...(country === undefined ? {} : { value: country }),
    onChoose: (code) => {
      country = code;
      void users.setLastCountry(code).catch((error: unknown) => console.warn("Could not store the last chosen country", error));
      void assets.placesOf(code).then((list) => {
        places = list;
        fill();
        hint();
      });
    },
  });
  countryBox.input.dataset.field = "location-country";
  const notice = element("div", "location-picker-notice");
  const list = element("div", "location-picker-list");
  list.setAttribute("role", "listbox");
  const coordinates = textInput("location-coordinates", tr("location-picker/coordinates-placeholder", "lat,lon OR 47.37 N, 8.63 E"), initial ? formatCoordinates(initial.latitude, initial.longitude, 5) : "");
  const hintLine = element("div", "location-picker-hint");
  hintLine.dataset.field = "location-hint";
  const name = textInput("location-name", tr("location-picker/name-placeholder", "Location name"), initial?.name ?? "");
  const height = document.createElement("input");
  height.type = "number";
  height.dataset.field = "location-height";
  height.value = String(Math.round(initial?.height ?? 0));
  const save = element("button", "location-picker-save", tr("location-picker/save", "Save as your own location"));
  const remove = element("button", "location-picker-delete", tr("location-picker/delete", "Delete this saved location"));
  save.type = "button";
  remove.type = "button";
  let enableOk: (enabled: boolean) => void = () => undefined;

  const nearest = (lat: number, lon: number) => nearestPlace([...own.map((o) => ({ ...o.location, height: o.location.height ?? 0 })), ...places], lat, lon);
  const countryText = () => (country === undefined ? "" : countryName(country, language));
  const buttons = () => {
    const readable = parseCoordinates(coordinates.value) !== undefined;
    save.disabled = !readable || name.value.trim() === "";
    remove.disabled = selectedOwn === undefined;
    enableOk(readable);
  };
  const hint = () => {
    hintLine.textContent = hintText(coordinates.value, nearest);
    buttons();
  };
  const choose = (location: SkyLocation, ownId?: string) => {
    selectedOwn = ownId;
    coordinates.value = formatCoordinates(location.latitude, location.longitude, 5);
    name.value = ownId === undefined ? `${location.name}, ${countryText()}` : location.name;
    height.value = String(Math.round(location.height ?? 0));
    for (const r of list.querySelectorAll(".selected")) r.classList.remove("selected");
    hint();
  };
  const rowOf = (location: SkyLocation, ownId?: string): HTMLElement => {
    const line = element("div", `location-picker-place${ownId === undefined ? "" : " own"}`);
    line.setAttribute("role", "option");
    line.append(
      element("span", "location-picker-place-name", location.name),
      element("span", "location-picker-place-coordinates", `${formatCoordinates(location.latitude, location.longitude, 3)}, ${Math.round(location.height ?? 0)} m`),
    );
    if (ownId !== undefined) line.title = tr("location-picker/own-hint", "Your own location");
    line.addEventListener("click", () => {
      choose(location, ownId);
      line.classList.add("selected");
    });
    return line;
  };
  const fill = () => {
    const query = foldText(search.value.trim());
    const matches = (text: string) => query === "" || foldText(text).includes(query);
    const ownShown = own.filter((o) => matches(o.location.name));
    const placesShown = places.filter((p) => matches(p.name));
    const total = ownShown.length + placesShown.length;
    notice.textContent = total > ROWS_SHOWN ? tr("location-picker/too-many", "Showing the first {0} of {1} matches — refine the search.").replace("{0}", String(ROWS_SHOWN)).replace("{1}", String(total)) : "";
    notice.hidden = total <= ROWS_SHOWN;
    const rows = [...ownShown.map((o) => rowOf(o.location, o.id)), ...placesShown.slice(0, Math.max(0, ROWS_SHOWN - ownShown.length)).map((p) => rowOf(p))];
    list.replaceChildren(...rows.slice(0, ROWS_SHOWN));
  };
  const refreshOwn = async () => {
    own = await users.list().catch(() => own);
    fill();
    hint();
  };
  const currentLocation = (): SkyLocation | undefined => {
    const read = parseCoordinates(coordinates.value);
    if (!read) return undefined;
    const metres = Number(height.value);
    return { name: name.value.trim(), latitude: read[0], longitude: read[1], height: Number.isFinite(metres) ? metres : 0, ...(country === undefined ? {} : { country }) };
  };
  save.addEventListener("click", () => {
    const location = currentLocation();
    if (!location || location.name === "") return;
    const sameName = own.find((o) => o.location.name === location.name)?.id;
    void users
      .save(location, selectedOwn ?? sameName)
      .then(async (id) => {
        await refreshOwn();
        selectedOwn = id;
        buttons();
      })
      .catch((error: unknown) => (hintLine.textContent = `${tr("location-picker/save-failed", "Could not save the location")}: ${String(error)}`));
  });
  remove.addEventListener("click", () => {
    if (selectedOwn === undefined) return;
    void users
      .remove(selectedOwn)
      .then(async () => {
        selectedOwn = undefined;
        await refreshOwn();
      })
      .catch((error: unknown) => (hintLine.textContent = `${tr("location-picker/delete-failed", "Could not delete the location")}: ${String(error)}`));
  });
  search.addEventListener("input", fill);
  coordinates.addEventListener("input", () => {
    selectedOwn = undefined;
    hint();
  });
  name.addEventListener("input", buttons);

  const ownButtons = element("div", "location-picker-buttons");
  ownButtons.append(save, remove);
  content.append(
    row(tr("location-picker/search", "Search"), search),
    row(tr("location-picker/country", "Country"), countryBox.element),
    notice,
    list,
    row(tr("location-picker/coordinates", "Coordinates"), coordinates),
    hintLine,
    row(tr("location-picker/name", "Name"), name),
    ownButtons,
    row(tr("location-picker/height", "Height above sea level (m)"), height),
  );
  fill();
  hint();
  const result = await openDialog(tr("location-picker/title", "Pick a Location"), content, ["CLOSE", "OK"], {
    titleKey: "location-picker/title",
    okEnabler: (enable) => {
      enableOk = enable;
      buttons();
    },
  });
  if (result !== "OK") return undefined;
  const location = currentLocation();
  if (!location) return undefined;
  if (location.name === "") location.name = defaultName(nearest(location.latitude, location.longitude));
  await users.setLastLocation(location).catch((error: unknown) => console.warn("Could not store the last chosen location", error));
  return location;
}
