// The fixture's entry form, beside the views.
#pragma once
