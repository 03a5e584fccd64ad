// The route /book/<segment>/<id>/solve: the catalogue item loaded as for the study viewer, shown in the
// solve trainer.

import { CatalogItemRoute } from '../viewer/BookItemRoute';
import { SolveTrainerScreen } from './SolveTrainerScreen';

export default function SolveItemRoute() {
  return (
    <CatalogItemRoute
      mode="solve"
      testId="screen-solve"
      show={(item) => (
        <SolveTrainerScreen cuc={item.cuc} title={item.title} subtitle={item.subtitle} recordKey={item.recordKey} onPrev={item.onPrev} onNext={item.onNext} />
      )}
    />
  );
}
