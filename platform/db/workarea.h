// Work areas over DBF tables and NTX indexes (to come).
#pragma once
