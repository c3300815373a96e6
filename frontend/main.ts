// Entry of the main bundle that every application window loads.
import { startPage } from "./platform/startup";

void startPage();
