// The two analytics components that follow the user once the application itself shows.

import { useEffect, useRef } from 'react';
import { matchRoutes, useLocation } from 'react-router';
import { logScreenView, setUserProperty } from '../../shell/remote/analytics';
import { useThemeStore } from '../../shell/theme/themeStore';
import { ROUTE_SPECS, TRACKABLE_QUERY_PARAMS, routeFilePath, routerPath } from '../routes/routeTable';
import { resolveLocale, useLocaleStore } from './localeBinding';

export function AnalyticsIdentitySync() {
  const themeReady = useThemeStore((s) => s._hasHydrated);
  const theme = useThemeStore((s) => s.preference);
  const localeReady = useLocaleStore((s) => s._hasHydrated);
  const locale = useLocaleStore((s) => s.preference);
  useEffect(() => {
    if (themeReady) setUserProperty('app_theme', theme);
  }, [themeReady, theme]);
  useEffect(() => {
    if (!localeReady) return;
    setUserProperty('app_language', locale);
    setUserProperty('resolved_locale', resolveLocale(locale));
  }, [localeReady, locale]);
  return null;
}

const MATCHABLE = ROUTE_SPECS.map((r) => ({ path: routerPath(r.file), file: r.file }));

/**
 * The screen name logged for a location: the route's pattern (bracketed names, never the values typed
 * into the path), then "?" and the identifier parameters only: path parameters and the identifier
 * query parameters. Titles, positions, move lists and trees are never part of it.
 */
export function screenNameFor(pathname: string, search: string): string {
  const path = pathname || '/';
  const match = matchRoutes(MATCHABLE, path)?.[0];
  if (!match) return '/';
  const file = (match.route as (typeof MATCHABLE)[number]).file;
  const pairs: string[] = [];
  for (const [name, value] of Object.entries(match.params)) {
    if (value !== undefined && value !== '') pairs.push(`${name}=${value}`);
  }
  const query = new URLSearchParams(search);
  for (const name of TRACKABLE_QUERY_PARAMS) {
    for (const value of query.getAll(name)) if (value !== '') pairs.push(`${name}=${value}`);
  }
  const pattern = routeFilePath(file);
  return pairs.length ? `${pattern}?${pairs.join('&')}` : pattern;
}

export function AnalyticsScreenTracker() {
  const location = useLocation();
  const last = useRef<string | null>(null);
  useEffect(() => {
    const name = screenNameFor(location.pathname, location.search);
    if (name === last.current) return;
    last.current = name;
    logScreenView(name);
  }, [location.pathname, location.search]);
  return null;
}
