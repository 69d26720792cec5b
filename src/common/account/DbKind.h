#pragma once

// The three databases of the system, numbered as the connection routine numbers them.
enum class DbKind { BTZ = 1, Person = 2, Prot = 3 };
