// The sky of the window: the astronomy the views light and draw by, the star
// catalogue asset, and the location picker with the built-in places and the
// user's own locations, as the environment window asks for them.
import type { EnvironmentSky } from "../../editor/frame/environment_tool";
import { pageLifetimeStore } from "../../editor/frame/new_element_memory";
import { currentLanguage } from "../../platform/i18n/page_translator";
import { fileApi } from "../../platform/file_api";
import { JsonStore } from "../../platform/settings/json_store";
import { UserFileCollection } from "../../platform/settings/user_file_collection";
import { moonPhase } from "./astronomy";
import { LocationAssets } from "./locations/location_assets";
import { pickLocation } from "./locations/location_picker";
import { UserLocations } from "./locations/user_locations";
import { SkyAstronomy } from "./sky_astronomy";
import { StarCatalogue } from "./star_catalogue";

export interface WindowSky {
  astronomy: SkyAstronomy;
  catalogue: StarCatalogue;
  environment: EnvironmentSky;
}

/** The user's own locations: the user files of the desktop, else kept for the page's lifetime. */
function locationStore() {
  return fileApi() === null ? pageLifetimeStore("locations") : new UserFileCollection("locations");
}

export function windowSky(): WindowSky {
  const catalogue = new StarCatalogue();
  const assets = new LocationAssets();
  const users = new UserLocations(locationStore(), new JsonStore());
  return {
    astronomy: new SkyAstronomy(catalogue),
    catalogue,
    environment: {
      pickLocation: async (current) => {
        const picked = await pickLocation(
          { assets, users, language: currentLanguage(), browserLanguage: typeof navigator === "undefined" ? "en" : navigator.language },
          { name: "", latitude: current.latitude, longitude: current.longitude, height: current.height },
        );
        return picked && { latitude: picked.latitude, longitude: picked.longitude, height: picked.height ?? 0 };
      },
      moonPhase: (timeMs) => moonPhase(Number.isFinite(timeMs) ? timeMs : Date.now()),
    },
  };
}
