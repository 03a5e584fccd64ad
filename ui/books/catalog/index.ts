// The book catalogue: book keys and routes, the normalised book indexes and their queries, the library
// catalogue, the book guides and the "catalog-last-visit" store.

export * from './bookKeys';
export * from './catalog';
export * from './guides';
export * from './library';
export * from './normalize';
export * from './types';
export { useCatalogVisitStore } from './visitStore';
export type { CatalogVisitState, RecentCatalogVisit } from './visitStore';
