#pragma once

namespace fb {
class ObjectNames;
}

// The tables of the three bases as the programs name them in messages, with the tables their
// foreign keys point at. The programs hand it to the access layer at their start.
const fb::ObjectNames &baseObjectNames();
